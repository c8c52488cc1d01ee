import { always, type Reply } from "../../test/fakeService";
import { runDownloadAgainst } from "../../test/downloadRun";
import { runTikTokDownload, tiktokRequest, type TikTokRequest } from "./downloadRun";

const link = "https://www.tiktok.com/@maya/video/123";
const request: TikTokRequest = { url: link, speed: 1 };
const queued = (job: Record<string, unknown> = {}) => ({
  status: 200,
  body: { ok: true, job: { id: "j1", status: "queued", ...job } },
});
const jobReply = (job: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  status: 200,
  body: { job: { id: "j1", ...job }, ...extra },
});
const ready = { status: "ready", downloadPath: "/api/download/file/j1", filename: "maya clip.mp4" };

const run = (...replies: Reply[]) => runDownloadAgainst(runTikTokDownload, request, replies);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("tiktokRequest", () => {
  it.each([
    [`  ${link}  `, { url: link, speed: 1.2 }],
    ["tiktok.com/@maya", { url: "tiktok.com/@maya", speed: 1.2 }],
    ["https://youtu.be/abc", undefined],
    ["https://www.tiktok.com", undefined],
    ["maya cooking", undefined],
  ])("%j", (text, expected) => {
    expect(tiktokRequest(text, 1.2)).toEqual(expected);
  });
});

describe("TikTok download", () => {
  it("polls the job every 1200 ms until ready and saves it under a clean name", async () => {
    const { sent, save, state, noteBalance } = await run(
      queued({ creditsRemaining: 41 }),
      jobReply({ status: "downloading", progress: 42.5 }),
      jobReply(ready, { creditsRemaining: 40 }),
    );
    expect(sent.map((r) => [r.method, r.path, r.options])).toEqual([
      ["POST", "/api/download/speed", { body: request, timeoutMs: 30000 }],
      ["GET", "/api/download/speed/j1", { timeoutMs: 12000 }],
      ["GET", "/api/download/speed/j1", { timeoutMs: 12000 }],
    ]);
    expect(sent[1].at - sent[0].at).toBe(1200);
    expect(sent[2].at - sent[1].at).toBe(1200);
    expect(save).toHaveBeenCalledWith("/api/download/file/j1", "mayaclip.mp4");
    expect(state.stages).toEqual([
      "Waiting in the queue.",
      "Downloading the video.",
      "Saving the file.",
      "Saving the file.",
      "Saved on this computer.",
    ]);
    expect(state).toMatchObject({ savedPath: "/home/u/Downloads/mayaclip.mp4", percent: 100, error: "" });
    expect(noteBalance.mock.calls).toEqual([[41], [40]]);
  });

  it("saves a job that is ready at once without polling, as tiktok.mp4 when unnamed", async () => {
    const { sent, save } = await run(queued({ ...ready, filename: " ../ " }));
    expect(sent).toHaveLength(1);
    expect(save).toHaveBeenCalledWith("/api/download/file/j1", "tiktok.mp4");
  });

  it("keeps polling a ready job that has no download path", async () => {
    const { sent, save } = await run(queued({ status: "ready" }), jobReply(ready));
    expect(sent).toHaveLength(2);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("keeps a job id from the service inside its own path segment", async () => {
    const { sent } = await run(queued({ id: "../auth/me?x" }), jobReply(ready));
    expect(sent[1].path).toBe("/api/download/speed/..%2Fauth%2Fme%3Fx");
  });

  it("forgives three failed polls when a good one follows", async () => {
    const { state, save } = await run(
      queued(),
      { reject: "The service did not answer in time." },
      { status: 502, body: {} },
      { status: 200, body: { ok: true } },
      jobReply({ status: "downloading" }),
      { reject: "The service did not answer in time." },
      { status: 500, body: {} },
      { status: 200, body: { job: null } },
      jobReply(ready),
    );
    expect(state.error).toBe("");
    expect(save).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Reply, string]>([
    ["thrown", { reject: "The service did not answer in time." }, "The service did not answer in time."],
    ["refused with a sentence", { status: 500, body: { error: "Job store offline." } }, "Job store offline."],
    ["without a job", { status: 200, body: { ok: true } }, "Lost track of that download. Retry."],
    ["thrown without a sentence", { reject: new Error("") }, "Lost track of that download. Retry."],
  ])("ends after 4 failed polls in a row (%s)", async (_name, fourth, message) => {
    const { sent, state, save } = await run(
      queued(),
      { status: 503, body: {} },
      { reject: "x" },
      { status: 200, body: {} },
      fourth,
    );
    expect(sent).toHaveLength(1 + 4);
    expect(state).toMatchObject({ error: message, stage: "" });
    expect(save).not.toHaveBeenCalled();
  });

  it("gives up after 120 passes of a running job", async () => {
    const { sent, state, save } = await runDownloadAgainst(
      runTikTokDownload,
      request,
      always({ status: 200, body: { job: { id: "j1", status: "downloading" } } }),
    );
    expect(sent).toHaveLength(1 + 120);
    expect(state).toMatchObject({
      error: "The download is still running. Leave it and retry the same link in a minute.",
      stage: "",
    });
    expect(save).not.toHaveBeenCalled();
  });

  it.each<[string, Reply[], string]>([
    ["start refused with a sentence", [{ status: 402, body: { message: "Not enough credits." } }], "Not enough credits."],
    [
      "start answered ok false",
      [{ status: 200, body: { ok: false, job: { id: "j" } } }],
      "That TikTok video could not be queued.",
    ],
    ["start throws", [{ reject: "Could not connect to ZOLT Quarn." }], "Could not connect to ZOLT Quarn."],
    ["start throws without a sentence", [{ reject: null }], "Could not save that video."],
    ["start without a job", [{ status: 200, body: { ok: true } }], "The download started without a job id. Retry."],
    ["start with a numeric job id", [{ status: 200, body: { job: { id: 7 } } }], "The download started without a job id. Retry."],
    ["job failed with its own sentence", [queued({ status: "failed", error: "Video is private." })], "Video is private."],
    ["job failed with an error object", [queued({ status: "failed", error: { message: "Removed." } })], "Removed."],
    ["job failed without a sentence", [queued(), jobReply({ status: "failed" })], "The download failed. Retry."],
  ])("%s", async (_name, replies, message) => {
    const { state } = await run(...replies);
    expect(state).toMatchObject({ error: message, stage: "", savedPath: "" });
  });

  it("shows the saver's refusal", async () => {
    const { state } = await runDownloadAgainst(runTikTokDownload, request, [queued(ready)], "Could not write to Downloads.");
    expect(state).toMatchObject({ error: "Could not write to Downloads.", stage: "", savedPath: "" });
  });
});

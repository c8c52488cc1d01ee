import { always, type Reply } from "../../test/fakeService";
import { runDownloadAgainst } from "../../test/downloadRun";
import { checkArchive, runYouTubeDownload, type ArchiveRequest } from "./archiveRun";

const link = "https://www.youtube.com/watch?v=abc";
const request: ArchiveRequest = { url: link, option: "original", quality: "1080" };
const started = { status: 200, body: { ok: true, job_id: "a-1" } };
const status = (word: unknown, extra: Record<string, unknown> = {}) => ({ status: 200, body: { status: word, ...extra } });

const run = (...replies: Reply[]) => runDownloadAgainst(runYouTubeDownload, request, replies);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("checkArchive", () => {
  it.each([
    [link, true, { ok: true, request }],
    [` https://youtu.be/abc `, true, { ok: true, request: { ...request, url: "https://youtu.be/abc" } }],
    [link, false, { ok: false, message: "Accept the legal notice before downloading." }],
    // A wrong link is named before the missing tick.
    ["https://www.tiktok.com/@a/video/1", false, { ok: false, message: "Paste a YouTube or youtu.be link." }],
    ["youtube.com", true, { ok: false, message: "Paste a YouTube or youtu.be link." }],
  ])("%j accepted %j", (text, accepted, expected) => {
    expect(checkArchive(text, "original", "1080", accepted)).toEqual(expected);
  });
});

describe("YouTube download", () => {
  it("starts with the accepted-terms header, polls at once and every 1200 ms, and saves", async () => {
    const { sent, save, state, noteBalance } = await run(
      { status: 200, body: { ok: true, job_id: "a-1", creditsRemaining: 30 } },
      status("queued", { progress: 0 }),
      // A running word with ok false is only polled again.
      status("downloading", { ok: false, progress: 42.5, quota: { remaining: 29 } }),
      status("finished", { filename: "Chef's table.mp4" }),
    );
    expect(sent.map((r) => [r.method, r.path, r.options])).toEqual([
      ["POST", "/api/archive/download", { body: request, headers: { "X-Accepted-Terms": "true" }, timeoutMs: 30000 }],
      ["GET", "/api/archive/status/a-1", { timeoutMs: 12000 }],
      ["GET", "/api/archive/status/a-1", { timeoutMs: 12000 }],
      ["GET", "/api/archive/status/a-1", { timeoutMs: 12000 }],
    ]);
    expect(sent[1].at - sent[0].at).toBe(0);
    expect(sent[2].at - sent[1].at).toBe(1200);
    expect(save).toHaveBeenCalledWith("/api/archive/result/a-1", "Chefstable.mp4");
    expect(state.stages).toEqual([
      "Waiting in the queue.",
      "Downloading the video.",
      "Saving the file.",
      "Saving the file.",
      "Saved on this computer.",
    ]);
    expect(state).toMatchObject({ savedPath: "/home/u/Downloads/Chefstable.mp4", percent: 100, error: "" });
    expect(noteBalance.mock.calls).toEqual([[30], [29]]);
  });

  it.each(["fallback_original", "merged", "completed", "ready"])("saves on the finished word %s", async (word) => {
    const { save } = await run(started, status(word));
    expect(save).toHaveBeenCalledTimes(1);
  });

  it("names an unnamed file youtube- and the local date and time", async () => {
    vi.setSystemTime(new Date(2024, 2, 7, 9, 5, 2));
    const { save } = await run(started, status("finished", { filename: "" }));
    expect(save).toHaveBeenCalledWith("/api/archive/result/a-1", "youtube-20240307-090502.mp4");
  });

  it("forgives three failed status requests when a good one follows", async () => {
    const { state, save } = await run(
      started,
      { reject: "The service did not answer in time." },
      { status: 500, body: {} },
      { status: 404, body: {} },
      { status: 200, body: { ok: false } },
      { reject: "again" },
      { status: 502, body: {} },
      { status: 503, body: {} },
      status("finished"),
    );
    expect(state.error).toBe("");
    expect(save).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Reply, string]>([
    ["thrown", { reject: "Could not connect to ZOLT Quarn." }, "Could not connect to ZOLT Quarn."],
    ["refused with a sentence", { status: 410, body: { error: "Job expired." } }, "Job expired."],
    ["refused without one", { status: 500, body: {} }, "Lost track of that download. Retry."],
  ])("ends after 4 failed status requests in a row (%s)", async (_name, fourth, message) => {
    const { sent, state, save } = await run(
      started,
      { status: 500, body: {} },
      { reject: "x" },
      { status: 404, body: {} },
      fourth,
    );
    expect(sent).toHaveLength(1 + 4);
    expect(sent[4].at - sent[1].at).toBe(3 * 1200);
    expect(state).toMatchObject({ error: message, stage: "" });
    expect(save).not.toHaveBeenCalled();
  });

  it("gives up after 160 passes of a running job", async () => {
    const { sent, state, save } = await runDownloadAgainst(
      runYouTubeDownload,
      request,
      always({ status: 200, body: { ok: true, job_id: "a-1", status: "downloading" } }),
    );
    expect(sent).toHaveLength(1 + 160);
    expect(state).toMatchObject({ error: "The download is still running. Retry the same link in a minute.", stage: "" });
    expect(save).not.toHaveBeenCalled();
  });

  it.each<[string, Reply[], string]>([
    ["start refused with a sentence", [{ status: 402, body: { error: "Not enough credits." } }], "Not enough credits."],
    ["start answered ok false", [{ status: 200, body: { ok: false, job_id: "a" } }], "That YouTube video could not be queued."],
    ["start throws", [{ reject: "The service did not answer in time." }], "The service did not answer in time."],
    ["start throws without a sentence", [{ reject: undefined }], "Could not save that video."],
    [
      "start without a job id",
      [{ status: 200, body: { ok: true, job_id: "" } }],
      "The download started without a job id. Retry.",
    ],
    ["start with a numeric job id", [{ status: 200, body: { job_id: 5 } }], "The download started without a job id. Retry."],
    ["job failed with a sentence", [started, status("failed", { error: "Video unavailable." })], "Video unavailable."],
    ["job error without one", [started, status("error")], "The YouTube download failed. Retry."],
  ])("%s", async (_name, replies, message) => {
    const { state } = await run(...replies);
    expect(state).toMatchObject({ error: message, stage: "", savedPath: "" });
  });

  it("shows the saver's refusal", async () => {
    const { state } = await runDownloadAgainst(
      runYouTubeDownload,
      request,
      [started, status("finished")],
      "Could not write to Downloads.",
    );
    expect(state).toMatchObject({ error: "Could not write to Downloads.", stage: "", savedPath: "" });
  });
});

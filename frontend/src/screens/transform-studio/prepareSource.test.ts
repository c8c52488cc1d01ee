import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBridge, type BridgeCall } from "../../test/fakeBridge";
import { heldAnswer, response } from "../../test/fakeService";
import { prepareSource } from "./prepareSource";

function fakeView() {
  return { setStage: vi.fn(), setPercent: vi.fn(), noteBalance: vi.fn() };
}

const isStatus = (call: BridgeCall) => call.args.method === "GET";
const isPrepare = (call: BridgeCall) => call.args.method === "POST";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("prepareSource: the prepare request raced against status polls", () => {
  it("sends the link, its platform and a fresh prepare id, and polls by that id", async () => {
    const prepare = heldAnswer<unknown>();
    const calls = installBridge({
      http_json: (args) =>
        args.method === "POST" ? prepare.promise : response(200, { ok: true, progress: 42.5, stage: "downloading" }),
    });
    const view = fakeView();
    const run = prepareSource("https://youtu.be/abc", "youtube", view);

    await vi.advanceTimersByTimeAsync(0);
    const sent = calls.find(isPrepare)!;
    expect(sent.command).toBe("http_json");
    expect(sent.args).toMatchObject({ path: "/tfs/api/transform/prepare", headers: null, timeoutMs: 180000 });
    const body = sent.args.body as Record<string, string>;
    expect(body).toMatchObject({ videoUrl: "https://youtu.be/abc", platform: "youtube" });
    expect(body.prepareId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);

    await vi.advanceTimersByTimeAsync(900 - 1);
    expect(calls.filter(isStatus)).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    const status = calls.filter(isStatus);
    expect(status).toHaveLength(1);
    expect(status[0].args).toMatchObject({
      path: `/tfs/api/transform/jobs/${encodeURIComponent(body.prepareId)}/status`,
      body: null,
      timeoutMs: 8000,
    });
    expect(view.setPercent).toHaveBeenLastCalledWith(43);
    expect(view.setStage).toHaveBeenLastCalledWith("Downloading the video.");

    // The answer lands inside the next wait: it is taken at once, with no further poll.
    await vi.advanceTimersByTimeAsync(400);
    prepare.resolve(response(200, { ok: true, jobId: "job-abcdef-123", creditsRemaining: 7 }));
    await expect(run).resolves.toEqual({ jobId: "job-abcdef-123" });
    expect(view.noteBalance).toHaveBeenCalledWith(7);
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls.filter(isStatus)).toHaveLength(1);
  });

  it("takes an answer that arrived during a status poll right after that poll", async () => {
    const prepare = heldAnswer<unknown>();
    const poll = heldAnswer<unknown>();
    const calls = installBridge({ http_json: (args) => (args.method === "POST" ? prepare.promise : poll.promise) });
    const view = fakeView();
    const run = prepareSource("https://www.tiktok.com/@a/video/1", "tiktok", view);

    await vi.advanceTimersByTimeAsync(900);
    expect(calls.filter(isStatus)).toHaveLength(1);
    prepare.resolve(response(200, { ok: true, jobId: "prepared-1" }));
    await vi.advanceTimersByTimeAsync(3000);
    poll.resolve(response(200, { ok: true, progress: 10, stage: "fetching" }));
    await expect(run).resolves.toEqual({ jobId: "prepared-1" });
    expect(calls.filter(isStatus)).toHaveLength(1);
  });

  it("ignores status polls that fail, are refused or throw", async () => {
    const prepare = heldAnswer<unknown>();
    const polls: Array<() => unknown> = [
      () => response(500, { ok: true, progress: 50, stage: "downloading" }),
      () => response(200, { ok: false, progress: 60, stage: "downloading" }),
      () => {
        throw "The service did not answer in time.";
      },
    ];
    installBridge({ http_json: (args) => (args.method === "POST" ? prepare.promise : polls.shift()!()) });
    const view = fakeView();
    const run = prepareSource("https://youtu.be/abc", "youtube", view);

    await vi.advanceTimersByTimeAsync(3 * 900);
    expect(polls).toHaveLength(0);
    expect(view.setStage).not.toHaveBeenCalled();
    expect(view.setPercent).not.toHaveBeenCalled();
    prepare.resolve(response(200, { ok: true, jobId: "j" }));
    await expect(run).resolves.toEqual({ jobId: "j" });
  });

  it("gives up after 185000 ms without an answer, polling all the while", async () => {
    const calls = installBridge({
      http_json: (args) => (args.method === "POST" ? new Promise(() => undefined) : response(200, { ok: true })),
    });
    const run = prepareSource("https://youtu.be/abc", "youtube", fakeView());
    await vi.advanceTimersByTimeAsync(185_000 - 1_000);
    const settled = vi.fn();
    void run.then(settled);
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2_000);
    await expect(run).resolves.toEqual({ error: "Preparing the source video took too long. Retry." });
    expect(calls.filter(isStatus).length).toBeGreaterThan(200);
  });

  it.each([
    ["a refusal with the service's sentence", () => response(402, { error: "Not enough credits." }), "Not enough credits."],
    ["a refusal without a sentence", () => response(200, { ok: false }), "Could not prepare that video."],
    ["an error status with an ok body", () => response(500, { ok: true }), "Could not prepare that video."],
    ["an answer without a job", () => response(200, { ok: true }), "Prepare finished without a job. Retry."],
    ["an empty job id", () => response(200, { ok: true, jobId: "" }), "Prepare finished without a job. Retry."],
    ["a job id that is no text", () => response(200, { ok: true, jobId: 12 }), "Prepare finished without a job. Retry."],
    [
      "the relay's own sentence",
      () => Promise.reject("The ZOLT Quarn service did not answer in time."),
      "The ZOLT Quarn service did not answer in time.",
    ],
    ["a rejection without a sentence", () => Promise.reject({}), "Could not reach Transform Studio. Retry."],
  ])("reports %s", async (_case, answer, sentence) => {
    installBridge({ http_json: (args) => (args.method === "POST" ? answer() : response(200, {})) });
    const run = prepareSource("https://youtu.be/abc", "youtube", fakeView());
    await vi.advanceTimersByTimeAsync(0);
    await expect(run).resolves.toEqual({ error: sentence });
  });

  it("passes the credits of a refused answer to the session", async () => {
    installBridge({ http_json: () => response(402, { ok: false, quota: { remaining: 0 } }) });
    const view = fakeView();
    const run = prepareSource("https://youtu.be/abc", "youtube", view);
    await vi.advanceTimersByTimeAsync(0);
    await run;
    expect(view.noteBalance).toHaveBeenCalledWith(0);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installBridge, type BridgeCall } from "../../test/fakeBridge";
import { response } from "../../test/fakeService";
import { mergeReaction, reactionFileName, type MergeOutcome } from "./mergeReaction";

describe("reactionFileName", () => {
  it.each([
    ["a picked clip.MP4 of type video/mp4", new File(["x"], "clip.MP4", { type: "video/mp4" }), "reaction.mp4"],
    ["a picked .mp4 whose type is unknown", new File(["x"], "take.mp4", { type: "" }), "reaction.mp4"],
    ["a recording of type video/MP4", new Blob(["x"], { type: "video/MP4" }), "reaction.mp4"],
    ["a vp9+opus WebM recording", new Blob(["x"], { type: "video/webm;codecs=vp9,opus" }), "reaction.webm"],
    ["a picked .webm", new File(["x"], "me.webm", { type: "video/webm" }), "reaction.webm"],
    ["a recording without a type", new Blob(["x"]), "reaction.webm"],
    ["a picked file with mp4 only inside its name", new File(["x"], "mp4.mov", { type: "video/quicktime" }), "reaction.webm"],
  ])("names %s", (_case, reaction, name) => {
    expect(reactionFileName(reaction)).toBe(name);
  });
});

type StatusAnswer = () => unknown;

interface Scenario {
  merge?: () => unknown;
  statuses: StatusAnswer[];
  chunk?: () => unknown;
  save?: () => unknown;
}

const Job = "job/42";
const JobInPath = "job%2F42";

function fakeView() {
  return { setStage: vi.fn(), setPercent: vi.fn(), noteBalance: vi.fn() };
}

function statusCalls(calls: BridgeCall[]) {
  return calls.filter((call) => call.command === "http_json");
}

/** Runs a merge of a 40,000-byte recording against scripted backend answers. */
async function runMerge(scenario: Scenario, view = fakeView()) {
  const statuses = [...scenario.statuses];
  const calls = installBridge({
    studio_upload_begin: () => "up-1",
    studio_upload_chunk: () => (scenario.chunk ? scenario.chunk() : null),
    studio_merge: () => (scenario.merge ? scenario.merge() : response(202, { ok: true })),
    http_json: (args) => {
      const next = statuses.shift();
      if (!next) throw new Error(`unexpected status request ${String(args.path)}`);
      return next();
    },
    save_download: (args) => (scenario.save ? scenario.save() : { path: `/home/u/Downloads/${String(args.filename)}` }),
  });
  const run = mergeReaction(
    { jobId: Job, reaction: new Blob([new Uint8Array(40_000)], { type: "video/webm" }), layout: "pip", commentary: "hi" },
    view,
  );
  let outcome: MergeOutcome | undefined;
  void run.then((value) => (outcome = value));
  while (outcome === undefined) await vi.advanceTimersByTimeAsync(1200);
  return { outcome, calls, view, unusedStatuses: statuses.length };
}

const throws = (reason: unknown) => () => Promise.reject(reason);
const answer = (status: number, body: unknown) => () => response(status, body);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 2, 7, 9, 5, 2));
});

afterEach(() => vi.useRealTimers());

describe("mergeReaction", () => {
  it("uploads the reaction, requests the merge and saves the finished file", async () => {
    const { outcome, calls, view } = await runMerge({
      statuses: [answer(200, { status: "merging", progress: 40 }), answer(200, { status: "merged", filename: "My merge.mp4" })],
    });
    expect(outcome).toEqual({ savedPath: "/home/u/Downloads/Mymerge.mp4", stage: "Saved on this computer." });
    const chunks = calls.filter((call) => call.command === "studio_upload_chunk");
    expect(chunks.map((call) => (call.args.chunk as Uint8Array).length)).toEqual([32768, 7232]);
    expect(calls.find((call) => call.command === "studio_merge")!.args).toEqual({
      jobId: Job,
      layout: "pip",
      commentary: "hi",
      uploadId: "up-1",
      webcamName: "reaction.webm",
    });
    expect(statusCalls(calls)[0].args).toMatchObject({
      method: "GET",
      path: `/tfs/api/transform/jobs/${JobInPath}/status`,
      body: null,
      headers: null,
      timeoutMs: 12000,
    });
    expect(calls.at(-1)!.args).toEqual({ path: `/tfs/api/transform/jobs/${JobInPath}/merged`, filename: "Mymerge.mp4" });
    expect(view.setPercent.mock.calls.map(([percent]) => percent)).toEqual([82, 99, 40, undefined, 100]);
    expect(view.setStage).toHaveBeenCalledWith("Sending the reaction.");
    expect(view.setStage).toHaveBeenCalledWith("Merging the reaction.");
    expect(view.setStage).toHaveBeenLastCalledWith("Saving the reaction.");
  });

  it("polls on while a downloadUrl comes with a running word, and saves once no status word is left", async () => {
    const { outcome, unusedStatuses, calls } = await runMerge({
      statuses: [
        answer(200, { status: "merging", downloadUrl: "/files/x.mp4" }),
        answer(200, { status: "queued", downloadUrl: "/files/x.mp4" }),
        answer(200, { downloadUrl: " /files/x.mp4 " }),
      ],
    });
    expect(outcome).toMatchObject({ stage: "Saved on this computer." });
    expect(unusedStatuses).toBe(0);
    // The file always comes from the job's merged path, never from downloadUrl.
    expect(calls.at(-1)!.args.path).toBe(`/tfs/api/transform/jobs/${JobInPath}/merged`);
    expect(String(calls.at(-1)!.args.filename)).toMatch(/^reaction-20240307-0905\d\d\.mp4$/);
  });

  it.each([
    ["a blank downloadUrl", 200, { downloadUrl: "   " }],
    ["an HTTP 500 without a status word", 500, { error: "upstream hiccup" }],
    ["an unknown word without a downloadUrl", 200, { status: "thinking" }],
  ])("does not stop at %s", async (_case, status, body) => {
    const { outcome, unusedStatuses } = await runMerge({
      statuses: [answer(status, body), answer(200, { status: "finished" })],
    });
    expect(outcome).toMatchObject({ stage: "Saved on this computer." });
    expect(unusedStatuses).toBe(0);
  });

  it.each([
    [
      { status: "completed", fallback: true },
      "Saving the source video.",
      "Saved the source video. The reaction merge fell back.",
    ],
    [{ status: "fallback_original" }, "Saving the reaction.", "Saved on this computer."],
    [
      { status: "fallback_original", fallback: 1 },
      "Saving the source video.",
      "Saved the source video. The reaction merge fell back.",
    ],
  ])("words the save of %j by its fallback field", async (body, saving, saved) => {
    const { outcome, view } = await runMerge({ statuses: [answer(200, body)] });
    expect(view.setStage).toHaveBeenCalledWith(saving);
    expect(outcome).toMatchObject({ stage: saved });
  });

  it("ends on the 4th thrown status request in all, even with good answers between", async () => {
    const { outcome, unusedStatuses } = await runMerge({
      statuses: [
        throws("Could not reach ZOLT Quarn."),
        throws("Could not reach ZOLT Quarn."),
        answer(200, { status: "merging" }),
        throws("Could not reach ZOLT Quarn."),
        throws("The connection dropped."),
        answer(200, { status: "finished" }),
      ],
    });
    expect(outcome).toEqual({ error: "The connection dropped." });
    expect(unusedStatuses).toBe(1);
  });

  it("falls back to the lost-track sentence when the fourth failure has none", async () => {
    const { outcome } = await runMerge({ statuses: [throws(""), throws(""), throws(""), throws({})] });
    expect(outcome).toEqual({ error: "Lost track of that merge. Retry." });
  });

  it.each([
    [[answer(200, { status: "failed", error: { message: "The source is private." } })], "The source is private."],
    [[answer(200, { status: "merging" }), answer(200, { status: "error" })], "The merge failed."],
  ])("reports a failed job (%#)", async (statuses, sentence) => {
    expect((await runMerge({ statuses })).outcome).toEqual({ error: sentence });
  });

  it("stops after 160 passes without a finished job", async () => {
    const statuses = Array.from({ length: 160 }, () => answer(200, { status: "merging" }));
    const { outcome, unusedStatuses } = await runMerge({ statuses });
    expect(unusedStatuses).toBe(0);
    expect(outcome).toEqual({
      error: "The merge is still running. Check Account in a minute and retry the save from the same job if needed.",
    });
  });

  it.each([
    [answer(402, { error: "Not enough credits for a merge." }), "Not enough credits for a merge."],
    [answer(200, { ok: false }), "The merge did not start. Nothing should have been charged if it failed here."],
    [
      throws("That recording is too large. Record a shorter reaction."),
      "That recording is too large. Record a shorter reaction.",
    ],
  ])("reports a merge that did not start (%#) without polling", async (merge, sentence) => {
    const { outcome, calls } = await runMerge({ merge, statuses: [] });
    expect(outcome).toEqual({ error: sentence });
    expect(statusCalls(calls)).toHaveLength(0);
  });

  it("passes a refused chunk's sentence on and never requests the merge", async () => {
    const { outcome, calls } = await runMerge({
      chunk: throws("That recording expired. Record the reaction again."),
      statuses: [],
    });
    expect(outcome).toEqual({ error: "That recording expired. Record the reaction again." });
    expect(calls.some((call) => call.command === "studio_merge")).toBe(false);
  });

  it.each([
    [throws("Could not write the file into Downloads."), "Could not write the file into Downloads."],
    [throws(new Error(" ")), "Could not merge the reaction."],
  ])("reports a failed save (%#) with the saver's sentence, else the generic one", async (save, sentence) => {
    const { outcome } = await runMerge({ save, statuses: [answer(200, { status: "finished" })] });
    expect(outcome).toEqual({ error: sentence });
  });

  it("hands every credits figure it meets to the session", async () => {
    const { view } = await runMerge({
      merge: answer(202, { ok: true, creditsRemaining: 9 }),
      statuses: [answer(200, { status: "merging", job: { creditsRemaining: 8 } }), answer(200, { status: "merged" })],
    });
    expect(view.noteBalance.mock.calls).toEqual([[9], [8]]);
  });
});

import { describe, expect, it } from "vitest";
import {
  LedgerKindLabels,
  StageWording,
  cameraProblem,
  clockTime,
  compactCount,
  countryText,
  creditsRemainingFrom,
  finiteNumber,
  isFailedStatus,
  isFinishedStatus,
  ledgerLabel,
  ledgerTime,
  linkPlatform,
  progressPercent,
  rowKeys,
  safeMp4Name,
  sameRowKeys,
  serviceErrorMessage,
  stageText,
  thrownMessage,
  timestampedName,
  trimmedText,
  wholeNumber,
} from ".";

const FB = "Fallback.";

describe("serviceErrorMessage", () => {
  it.each<[string, unknown, string]>([
    ["trimmed text body", "  Down for maintenance. ", "Down for maintenance."],
    ["blank text body", "  ", FB],
    ["no body", undefined, FB],
    ["number body", 42, FB],
    ["array body", ["error"], FB],
    ["error text", { error: " Busy. ", message: "Other." }, "Busy."],
    ["error object message", { error: { message: " Busy " } }, "Busy"],
    ["blank error falls to message", { error: " ", message: "Nope." }, "Nope."],
    ["message of a failed answer", { ok: false, message: "Nope." }, "Nope."],
    ["message without ok", { message: "Nope." }, "Nope."],
    ["message of a successful answer is not an error", { ok: true, message: "Done" }, FB],
    ["detail after an ok message", { ok: true, message: "Done", detail: "Why." }, "Why."],
    ["detail", { detail: " Bad input. " }, "Bad input."],
    ["nothing usable", { ok: false, error: 3 }, FB],
  ])("%s", (_name, body, expected) => {
    expect(serviceErrorMessage(body, FB)).toBe(expected);
  });
});

describe("thrownMessage", () => {
  it.each<[string, unknown, string]>([
    ["command sentence", " The service did not answer. ", "The service did not answer."],
    ["blank text", "   ", FB],
    ["error object", new Error(" Failed to fetch "), "Failed to fetch"],
    ["error with blank message", new Error(""), FB],
    ["anything else", 17, FB],
    ["none", undefined, FB],
  ])("%s", (_name, reason, expected) => {
    expect(thrownMessage(reason, FB)).toBe(expected);
  });
});

describe("creditsRemainingFrom", () => {
  it.each<[string, unknown, number | undefined]>([
    ["not an object", "12", undefined],
    ["top level", { creditsRemaining: 40, job: { creditsRemaining: 10 } }, 40],
    ["zero counts", { creditsRemaining: 0 }, 0],
    ["negative counts", { creditsRemaining: -5 }, -5],
    ["text is not a number, job wins", { creditsRemaining: "40", job: { creditsRemaining: 10 } }, 10],
    ["quota", { quota: { remaining: 7 } }, 7],
    ["quota without a number", { quota: { remaining: "7" } }, undefined],
    ["infinite", { creditsRemaining: Infinity }, undefined],
    ["nothing", { ok: true }, undefined],
  ])("%s", (_name, body, expected) => {
    expect(creditsRemainingFrom(body)).toBe(expected);
  });
});

describe("progressPercent", () => {
  it.each<[unknown, number | undefined]>([
    [0.4, undefined],
    [0.5, 1],
    [42.5, 43],
    [100.4, 100],
    [250, 100],
    [-1, undefined],
    [0, undefined],
    ["50", undefined],
    [NaN, undefined],
  ])("%s → %s", (value, expected) => {
    expect(progressPercent(value)).toBe(expected);
  });
});

describe("stageText", () => {
  it("has every stage row", () => {
    expect(Object.keys(StageWording)).toHaveLength(37);
  });

  it.each<[unknown, string]>([
    ["finding_creators", "Looking through creators."],
    ["Finding-Creators", "Looking through creators."],
    ["FINDING CREATORS", "Looking through creators."],
    ["  ready__to--download ", "Saving the file."],
    ["QUEUED", "Waiting in the queue."],
    ["fallback_original", "Saving the source video."],
    ["NEW", FB],
    ["UNKNOWN_THING", FB],
    ["_queued", FB],
    ["42", FB],
    ["Almost there", "Almost there."],
    ["Almost there.", "Almost there."],
    ["constructor", "constructor."],
    ["", FB],
    [null, FB],
  ])("%s", (stage, expected) => {
    expect(stageText(stage, FB)).toBe(expected);
  });
});

describe("ledgerLabel", () => {
  it("has every ledger row", () => {
    expect(Object.keys(LedgerKindLabels)).toHaveLength(16);
  });

  it.each<[unknown, string]>([
    ["YOUTUBE_RESEARCH", "YouTube search"],
    ["YOUTUBE_RESEARCH_COMMIT", "YouTube search"],
    [" STARTER_GRANT ", "Starter credits"],
    ["PROMO_BONUS", "Promo bonus"],
    ["tfs_reaction_commit", "Tfs reaction commit"],
    ["__", "Credit update"],
    ["", "Credit update"],
    [12, "Credit update"],
    ["hasOwnProperty", "Hasownproperty"],
  ])("%s", (reason, expected) => {
    expect(ledgerLabel(reason)).toBe(expected);
  });
});

describe("compactCount", () => {
  it.each<[unknown, string]>([
    [undefined, "—"],
    [null, "—"],
    ["", "—"],
    ["abc", "—"],
    [0, "0"],
    [-0.4, "0"],
    [999, "999"],
    [999.5, "1,000"],
    [1000, "1K"],
    [1234, "1.2K"],
    [9960, "10K"],
    [12345, "12K"],
    [999950, "1000K"],
    [1_500_000, "1.5M"],
    [2_000_000_000, "2B"],
    [-2500, "-2.5K"],
    [-12300, "-12.3K"],
    [-999, "-999"],
    ["1500", "1.5K"],
  ])("%s → %s", (value, expected) => {
    expect(compactCount(value)).toBe(expected);
  });
});

describe("wholeNumber", () => {
  it.each<[number, string]>([
    [0, "0"],
    [12345, "12,345"],
    [1_234_567.8, "1,234,568"],
    [-2500.4, "-2,500"],
  ])("%s → %s", (value, expected) => {
    expect(wholeNumber(value)).toBe(expected);
  });
});

describe("date texts", () => {
  // The shared formatters write what the Date methods they stand in for write, invalid dates included
  // (a formatter alone would throw on those and take the whole list down).
  it.each<[string, string]>([
    ["midnight", "2026-01-02T00:00:00Z"],
    ["a minute past noon", "2026-07-15T12:01:09Z"],
    ["late evening", "2025-12-31T23:59:59Z"],
    ["a local time without a zone", "2026-03-08T02:30:00"],
    ["no date at all", "not a date"],
  ])("%s", (_case, text) => {
    const date = new Date(text);
    expect(ledgerTime(date)).toBe(date.toLocaleString());
    expect(clockTime(date)).toBe(date.toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit" }));
  });
});

describe("file names", () => {
  it("stamps the local date and time", () => {
    expect(timestampedName("youtube", new Date(2024, 2, 7, 9, 5, 2))).toBe("youtube-20240307-090502.mp4");
  });

  // The fallback is returned as given, without being cleaned.
  it.each<[unknown, string, string]>([
    ["C:\\Videos\\My clip (1).MP4", "x.mp4", "Myclip1.MP4"],
    ["../../x", "y.mp4", "x.mp4"],
    ["résumé.mov", "x.mp4", "rsum.mov.mp4"],
    ["...", "fall back!.mp4", "fall back!.mp4"],
    ["folder/", "reaction-1.mp4", "reaction-1.mp4"],
    [" -clip-. ", "x.mp4", "clip.mp4"],
    [undefined, "youtube-1.mp4", "youtube-1.mp4"],
  ])("safeMp4Name(%j)", (suggested, fallback, expected) => {
    expect(safeMp4Name(suggested, fallback)).toBe(expected);
  });
});

describe("linkPlatform", () => {
  it.each<[string, string | undefined]>([
    ["https://www.youtube.com/watch?v=1", "youtube"],
    ["  HTTPS://YOUTU.BE/abc ", "youtube"],
    ["m.youtube.com/shorts/x", "youtube"],
    ["https://www.tiktok.com/@a/video/1", "tiktok"],
    ["vm.tiktok.com/ZM1/", "tiktok"],
    ["tiktok.com", undefined],
    ["youtube.com", undefined],
    ["https://tiktok.com/x?u=youtube.com/y", "youtube"],
    ["https://example.com/video", undefined],
  ])("%s", (text, expected) => {
    expect(linkPlatform(text)).toBe(expected);
  });
});

describe("job statuses", () => {
  it.each<[string, boolean, boolean]>([
    ["finished", true, false],
    ["completed", true, false],
    ["ready", true, false],
    ["merged", true, false],
    ["fallback_original", true, false],
    ["Finished", false, false],
    ["error", false, true],
    ["failed", false, true],
    ["FAILED", false, false],
    ["running", false, false],
  ])("%s", (status, finished, failed) => {
    expect([isFinishedStatus(status), isFailedStatus(status)]).toEqual([finished, failed]);
  });
});

describe("cameraProblem", () => {
  const sentence = "No camera found on this computer. Choose a reaction video instead.";
  it.each<[unknown, string[] | undefined, string | undefined]>([
    ["NotFoundError", ["videoinput"], sentence],
    ["DevicesNotFoundError", undefined, sentence],
    ["OverconstrainedError", undefined, sentence],
    ["NotAllowedError", [], undefined],
    ["SecurityError", [], undefined],
    ["AbortError", [], sentence],
    ["AbortError", ["audioinput"], sentence],
    ["AbortError", ["audioinput", "videoinput"], undefined],
    ["AbortError", undefined, undefined],
    [undefined, [], sentence],
  ])("%s with %j", (name, kinds, expected) => {
    expect(cameraProblem(name, kinds)).toBe(expected);
  });
});

describe("value helpers", () => {
  it("reads numbers and text strictly", () => {
    expect([finiteNumber(3), finiteNumber("3"), finiteNumber(NaN)]).toEqual([3, undefined, undefined]);
    expect([trimmedText("  a "), trimmedText(5)]).toEqual(["a", ""]);
  });

  it.each<[unknown, string]>([
    [" PK ", "PK"],
    [{ name: " ", value: "Pakistan", code: "PK" }, "Pakistan"],
    [{ code: " PK " }, "PK"],
    [{ name: 3 }, ""],
    [7, ""],
  ])("countryText(%j)", (value, expected) => {
    expect(countryText(value)).toBe(expected);
  });

  it("compares row keys position by position", () => {
    const key = (row: { id: string }) => row.id;
    expect(sameRowKeys([{ id: "a" }, { id: "b" }], [{ id: "a" }, { id: "b" }], key)).toBe(true);
    expect(sameRowKeys([{ id: "a" }, { id: "b" }], [{ id: "b" }, { id: "a" }], key)).toBe(false);
    expect(sameRowKeys([{ id: "a" }], [{ id: "a" }, { id: "b" }], key)).toBe(false);
  });

  it("gives each row its own key and counts only the repeats", () => {
    const cases: [string[], string[]][] = [
      [
        ["a", "b", "c"],
        ["a", "b", "c"],
      ],
      [
        ["a", "b", "a", "a"],
        ["a", "b", "a#1", "a#2"],
      ],
      [
        ["", "", "x"],
        ["", "#1", "x"],
      ],
    ];
    for (const [given, keys] of cases) {
      const list = given.map((id) => ({ id }));
      const made = rowKeys(list, (row) => row.id);
      expect(list.map((row) => made.get(row))).toEqual(keys);
    }
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startCountdown } from "./countdown";
import { levelFromSamples, openLevelMeter, type MeterContext } from "./levelMeter";
import { secondsLeft, takeClock } from "./takeLimit";
import { watchTake } from "./takeWatch";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("startCountdown", () => {
  it("shows 3, 2 and 1 a second apart, then reaches zero once", () => {
    const ticks: number[] = [];
    const zero = vi.fn();
    startCountdown(3, (left) => ticks.push(left), zero);
    expect(ticks).toEqual([3]);
    vi.advanceTimersByTime(2999);
    expect(ticks).toEqual([3, 2, 1]);
    expect(zero).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    vi.advanceTimersByTime(5000);
    expect(zero).toHaveBeenCalledTimes(1);
    expect(ticks).toEqual([3, 2, 1]);
  });

  it("never reaches zero once cancelled", () => {
    const ticks: number[] = [];
    const zero = vi.fn();
    const cancel = startCountdown(3, (left) => ticks.push(left), zero);
    vi.advanceTimersByTime(1500);
    cancel();
    vi.advanceTimersByTime(10_000);
    expect(ticks).toEqual([3, 2]);
    expect(zero).not.toHaveBeenCalled();
  });
});

// A take stops by itself at 95 % of the 83,886,080 bytes the service takes for a merge.
const AutoStopBytes = 79_691_776;

describe("the take's size limit", () => {
  it.each([
    [AutoStopBytes - 1, false],
    [AutoStopBytes, true],
    [83_886_080, true],
  ])("at %i bytes, stops by itself: %s", (bytes, stops) => {
    const limit = vi.fn();
    watchTake(
      () => bytes,
      () => {},
      limit,
    );
    vi.advanceTimersByTime(5000);
    expect(limit).toHaveBeenCalledTimes(stops ? 1 : 0);
  });

  it.each([
    [0, 5_000, undefined, "0:05 · estimating time left"],
    [1_000_000, 500, undefined, "0:00 · estimating time left"],
    // 1 MB in 10 s: 100 kB/s, so about 786 s left before the stop.
    [1_000_000, 10_000, 786.91776, "0:10 · about 13 min left"],
    // 300 kB short of the stop after 10 min: about 2.3 s left at the average rate.
    [AutoStopBytes - 300_000, 600_000, 2.26724, "10:00 · about 5 s left"],
    [AutoStopBytes - 5_000_000, 61_000, 4.08345, "1:01 · about 5 s left"],
    [AutoStopBytes / 2, 75_000, 75, "1:15 · about 1 min left"],
    [AutoStopBytes / 4, 15_000, 45, "0:15 · about 45 s left"],
  ])("with %i bytes after %i ms: %s s left, %s", (bytes, elapsedMs, left, line) => {
    const seconds = secondsLeft(bytes, elapsedMs);
    if (left === undefined) expect(seconds).toBeUndefined();
    else expect(seconds).toBeCloseTo(left, 3);
    expect(takeClock(bytes, elapsedMs)).toBe(line);
  });

  it("follows a growing take and calls the limit once, when it is reached", () => {
    let bytes = 0;
    const lines: string[] = [];
    const limit = vi.fn();
    watchTake(
      () => bytes,
      (line) => lines.push(line),
      limit,
    );
    expect(lines).toEqual(["0:00 · estimating time left"]);
    bytes = 2_000_000;
    vi.advanceTimersByTime(2000);
    expect(lines.at(-1)).toBe("0:02 · about 1 min left");
    expect(limit).not.toHaveBeenCalled();
    bytes = AutoStopBytes;
    vi.advanceTimersByTime(500);
    vi.advanceTimersByTime(5000);
    expect(limit).toHaveBeenCalledTimes(1);
  });
});

describe("the microphone level", () => {
  it.each([
    ["silence", new Float32Array(512), 0],
    ["a full-scale square wave", Float32Array.from({ length: 512 }, (_, i) => (i % 2 ? 1 : -1)), 100],
    ["a wave at -30 dB", Float32Array.from({ length: 512 }, (_, i) => (i % 2 ? 1 : -1) * 10 ** (-30 / 20)), 50],
    ["a wave below the floor", Float32Array.from({ length: 512 }, () => 1e-5), 0],
    ["no samples", new Float32Array(0), 0],
  ])("reads %s as %i", (_case, samples, level) => {
    expect(levelFromSamples(samples)).toBe(level);
  });

  it("reads the analyser ten times a second and lets go of the audio graph when closed", () => {
    let loud = false;
    const analyser = {
      fftSize: 0,
      getFloatTimeDomainData: vi.fn((into: Float32Array) => into.fill(loud ? 0.5 : 0)),
    };
    const source = { connect: vi.fn(), disconnect: vi.fn() };
    const context = {
      createMediaStreamSource: vi.fn(() => source),
      createAnalyser: vi.fn(() => analyser),
      resume: vi.fn(async () => undefined),
      close: vi.fn(async () => undefined),
    };
    const stream = {} as MediaStream;
    const levels: number[] = [];
    const close = openLevelMeter(
      stream,
      (level) => levels.push(level),
      () => context as unknown as MeterContext,
    );
    expect(context.createMediaStreamSource).toHaveBeenCalledWith(stream);
    expect(source.connect).toHaveBeenCalledWith(analyser);
    vi.advanceTimersByTime(200);
    loud = true;
    vi.advanceTimersByTime(100);
    expect(levels).toEqual([0, 0, 90]);
    close();
    vi.advanceTimersByTime(1000);
    expect(levels).toHaveLength(3);
    expect(source.disconnect).toHaveBeenCalled();
    expect(context.close).toHaveBeenCalled();
  });
});

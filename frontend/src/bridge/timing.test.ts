// @vitest-environment jsdom
// The hooks render through React.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { heldAnswer } from "../test/fakeService";
import { raceWithTimeout } from "./timing";
import { useElapsedSeconds, useRunGuard } from "./hooks";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("raceWithTimeout", () => {
  it("times out without cancelling, and a later race of the same operation sees its value", async () => {
    const pending = heldAnswer<string>();
    const first = raceWithTimeout(pending.promise, 900);
    await vi.advanceTimersByTimeAsync(900);
    expect(await first).toEqual({ done: false });

    pending.resolve("merged");
    expect(await raceWithTimeout(pending.promise, 900)).toEqual({ done: true, value: "merged" });
    expect(vi.getTimerCount()).toBe(0);
  });

  it("passes on a rejection that comes first", async () => {
    const pending = heldAnswer<string>();
    const race = raceWithTimeout(pending.promise, 900);
    pending.reject("The merge failed.");
    await expect(race).rejects.toBe("The merge failed.");
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("useElapsedSeconds", () => {
  it("reads 0 while idle, 1 at once when work starts, rounds halves up, and 0 after", async () => {
    const { result, rerender } = renderHook(({ active }) => useElapsedSeconds(active), {
      initialProps: { active: false },
    });
    expect(result.current).toBe(0);

    rerender({ active: true });
    expect(result.current).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1200));
    expect(result.current).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(result.current).toBe(2);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(result.current).toBe(12);

    rerender({ active: false });
    expect(result.current).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("useRunGuard", () => {
  it("lets one run claim at a time and keeps the same guard across renders", () => {
    const { result, rerender } = renderHook(() => useRunGuard());
    const guard = result.current;
    expect(guard.claim()).toBe(true);
    expect(guard.claim()).toBe(false);
    rerender();
    expect(result.current).toBe(guard);
    expect(result.current.claim()).toBe(false);
    guard.release();
    expect(guard.claim()).toBe(true);
  });
});

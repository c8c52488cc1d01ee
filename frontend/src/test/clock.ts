import { act } from "@testing-library/react";

/** Moves the fake clock on inside act, so the screen has rendered what the timers did. */
export function advance(ms: number) {
  return act(() => vi.advanceTimersByTimeAsync(ms));
}

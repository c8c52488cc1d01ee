import { useEffect, useMemo, useRef, useState } from "react";

const ElapsedTickMs = 400;

function elapsedSince(start: number): number {
  // Math.round rounds halves up for positive values, so 1.5 s already reads 2.
  return Math.max(1, Math.round((Date.now() - start) / 1000));
}

/** Whole seconds since `active` last turned true; 0 while inactive. */
export function useElapsedSeconds(active: boolean): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (!active) {
      setSeconds(0);
      return;
    }
    const start = Date.now();
    setSeconds(elapsedSince(start));
    const timer = setInterval(() => setSeconds(elapsedSince(start)), ElapsedTickMs);
    return () => clearInterval(timer);
  }, [active]);
  return seconds;
}

export interface RunGuard {
  claim(): boolean;
  release(): void;
}

/**
 * One-run-at-a-time flag. It lives in a ref rather than state so that two
 * clicks arriving before the next render cannot both claim it.
 */
export function useRunGuard(): RunGuard {
  const claimed = useRef(false);
  return useMemo(
    () => ({
      claim() {
        if (claimed.current) return false;
        claimed.current = true;
        return true;
      },
      release() {
        claimed.current = false;
      },
    }),
    [],
  );
}

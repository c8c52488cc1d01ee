import { AutoStopBytes, takeClock } from "./takeLimit";

const CheckEveryMs = 500;

/**
 * Follows a take while it records: hands the clock line to `onClock` twice a second and calls
 * `onLimit` once when the bytes so far reach the automatic stop. Returns the function that ends it.
 */
export function watchTake(bytesSoFar: () => number, onClock: (line: string) => void, onLimit: () => void): () => void {
  const started = Date.now();
  const check = () => {
    const bytes = bytesSoFar();
    onClock(takeClock(bytes, Date.now() - started));
    if (bytes >= AutoStopBytes) {
      clearInterval(timer);
      onLimit();
    }
  };
  const timer = setInterval(check, CheckEveryMs);
  onClock(takeClock(0, 0));
  return () => clearInterval(timer);
}

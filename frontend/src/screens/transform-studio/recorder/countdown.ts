export const CountdownSeconds = 3;

/**
 * Counts down once a second: `onTick` sees each figure from `seconds` down to 1, then `onZero`
 * runs. The returned function cancels it; after cancelling, neither is called again.
 */
export function startCountdown(seconds: number, onTick: (left: number) => void, onZero: () => void): () => void {
  let left = seconds;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const step = () => {
    left -= 1;
    if (left > 0) {
      onTick(left);
      timer = setTimeout(step, 1000);
    } else {
      timer = undefined;
      onZero();
    }
  };
  onTick(left);
  timer = setTimeout(step, 1000);
  return () => clearTimeout(timer);
}

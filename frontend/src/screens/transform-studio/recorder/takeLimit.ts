/** The largest reaction the service takes for a merge. */
const ReactionLimitBytes = 83_886_080;
/** A take stops by itself at this size, so it is never refused at merge time. */
export const AutoStopBytes = Math.floor(ReactionLimitBytes * 0.95);
export const SizeLimitSentence = "The recording stopped at the size limit. Merge it or record a shorter one.";

/** Seconds of recording left before the take stops by itself, at its average data rate so far. */
export function secondsLeft(bytes: number, elapsedMs: number): number | undefined {
  if (bytes <= 0 || elapsedMs < 1000) return undefined;
  return Math.max(0, ((AutoStopBytes - bytes) / bytes) * (elapsedMs / 1000));
}

function clock(seconds: number): string {
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

function roughly(seconds: number): string {
  if (seconds >= 120) return `about ${Math.floor(seconds / 60)} min left`;
  if (seconds >= 60) return "about 1 min left";
  return `about ${Math.max(5, Math.round(seconds / 5) * 5)} s left`;
}

/** The take's clock while recording: elapsed time, then the time left when there is a rate yet. */
export function takeClock(bytes: number, elapsedMs: number): string {
  const left = secondsLeft(bytes, elapsedMs);
  return `${clock(elapsedMs / 1000)} · ${left === undefined ? "estimating time left" : roughly(left)}`;
}

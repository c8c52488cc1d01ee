const two = (n: number) => String(n).padStart(2, "0");

/** "prefix-YYYYMMDD-HHMMSS.mp4" (or another extension) in local time. */
export function timestampedName(prefix: string, now: Date = new Date(), extension = "mp4"): string {
  const date = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  const time = `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `${prefix}-${date}-${time}.${extension}`;
}

/**
 * A file name safe to hand to the saver: no folders, only plain ASCII name
 * characters, ending ".mp4". Falls back when nothing usable is left.
 */
export function safeMp4Name(suggested: unknown, fallback: string): string {
  const text = typeof suggested === "string" ? suggested.trim() : "";
  const lastPart = text.slice(Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\")) + 1);
  const cleaned = (lastPart === "" ? fallback : lastPart).replace(/[^A-Za-z0-9._-]/g, "").replace(/^[-.]+|[-.]+$/g, "");
  if (cleaned === "") return fallback;
  return /\.mp4$/i.test(cleaned) ? cleaned : `${cleaned}.mp4`;
}

/** A whole percent 1..100, or undefined while there is no figure yet. */
export function progressPercent(value: unknown): number | undefined {
  if (typeof value !== "number" || !Number.isFinite(value)) return undefined;
  const whole = Math.round(value);
  if (whole <= 0) return undefined;
  return Math.min(100, whole);
}

// Made on first use: a number format loads the engine's locale data, which the sign-in page, formatting
// nothing, should not pay for at start.
let wholeFormat: Intl.NumberFormat | undefined;

/** A whole number with thousands separators, such as "12,345". */
export function wholeNumber(value: number): string {
  wholeFormat ??= new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });
  return wholeFormat.format(value);
}

/** No decimals from 10 up, one below (negatives always keep one); never carries into the next unit. */
function shortDigits(value: number): string {
  const text = value >= 10 ? value.toFixed(0) : value.toFixed(1);
  return text.endsWith(".0") ? text.slice(0, -2) : text;
}

const units: ReadonlyArray<readonly [number, string]> = [
  [1_000_000_000, "B"],
  [1_000_000, "M"],
  [1_000, "K"],
];

/** Short count text such as "1.2K"; "—" when there is no number. */
export function compactCount(value: unknown): string {
  if (value == null || value === "") return "—";
  const number = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(number)) return "—";
  const magnitude = Math.abs(number);
  for (const [size, suffix] of units) {
    if (magnitude >= size) return shortDigits(number / size) + suffix;
  }
  // `|| 0` turns a rounded -0 into 0 so that -0.4 does not read "-0".
  return wholeNumber(Math.round(number) || 0);
}

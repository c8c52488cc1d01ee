/** A JSON object or array that is not null. */
export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

export function isBlank(value: unknown): boolean {
  return typeof value !== "string" || value.trim() === "";
}

export function finiteNumber(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

export function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

/** The service sends a country either as text or as {name, value, code}. */
export function countryText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (!isObject(value)) return "";
  return trimmedText(value.name) || trimmedText(value.value) || trimmedText(value.code);
}

/** True when both lists hold rows with the same keys in the same order. */
export function sameRowKeys<T>(a: readonly T[], b: readonly T[], keyOf: (row: T) => string): boolean {
  return a.length === b.length && a.every((row, index) => keyOf(row) === keyOf(b[index]));
}

/**
 * Each row's key for a list React draws: its own key, with a count after it only for a key seen
 * before in the list. A row keeps its key through a filter, a new sort or rows added in front, so
 * React moves or keeps it instead of building it anew.
 */
export function rowKeys<T>(rows: readonly T[], keyOf: (row: T) => string): Map<T, string> {
  const keys = new Map<T, string>();
  const seen = new Map<string, number>();
  for (const row of rows) {
    const key = keyOf(row);
    const repeats = seen.get(key) ?? 0;
    seen.set(key, repeats + 1);
    keys.set(row, repeats === 0 ? key : `${key}#${repeats}`);
  }
  return keys;
}

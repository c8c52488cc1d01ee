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

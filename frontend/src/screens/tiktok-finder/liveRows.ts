import { countryText, sameRowKeys, trimmedText } from "../../wording";

/** One creator as the service reported it; only the fields the cards read are named. */
export type CreatorRow = Record<string, unknown>;

/** Reads one member of a JSON value that may be anything at all. */
export function fieldOf(value: unknown, key: string): unknown {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)[key]
    : undefined;
}

/** Identity of a row across reports: `id`, else `username`, else `channel_id`. */
export function itemKeyOf(row: unknown): string {
  for (const key of ["id", "username", "channel_id"]) {
    const value = fieldOf(row, key);
    if (value !== undefined && value !== null) return trimmedText(value);
  }
  return "";
}

/** Ranked rows followed by the partial ones; a creator already ranked is not repeated. */
export function liveItemsOf(record: unknown): unknown[] {
  const items = fieldOf(record, "items");
  const partial = fieldOf(record, "partialItems");
  const ranked = Array.isArray(items) ? items : [];
  const found = Array.isArray(partial) ? partial : [];
  if (found.length === 0) return ranked;
  if (ranked.length === 0) return found;
  const seen = new Set<string>();
  return [...ranked, ...found].filter((row) => {
    const key = itemKeyOf(row);
    if (key === "") return true;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export interface MergedRows<Row> {
  rows: Row[];
  opened: boolean;
}

/**
 * Folds one report into the list on screen. The first non-empty report of a
 * search replaces the previous search's rows; after that a running search
 * never shrinks the list, and an unchanged report keeps the very same list so
 * nothing is redrawn.
 */
export function mergeLiveRows<Row>(
  shown: Row[],
  fresh: Row[],
  keyOf: (row: Row) => string,
  final: boolean,
  opened: boolean,
): MergedRows<Row> {
  if (fresh.length === 0) return { rows: final ? [] : shown, opened };
  const same = sameRowKeys(shown, fresh, keyOf);
  if (!opened) return { rows: same ? shown : fresh, opened: true };
  if (!final && fresh.length < shown.length) return { rows: shown, opened };
  return { rows: same ? shown : fresh, opened };
}

/** The run id to poll: `searchRunId`, else `id`. */
export function searchRunIdOf(record: unknown): string {
  return trimmedText(fieldOf(record, "searchRunId")) || trimmedText(fieldOf(record, "id"));
}

function keyPart(value: unknown): string {
  return value === undefined || value === null ? "" : String(value);
}

/** Country of a creator: `country` (text or object), else `countryName`, else `countryCode`. */
export function creatorCountry(row: CreatorRow): string {
  return countryText(row.country) || trimmedText(row.countryName) || trimmedText(row.countryCode);
}

/** Compare key of a row: a report with a new figure for the same creator counts as a change. */
export function creatorKey(row: CreatorRow): string {
  const identity = keyPart(row.id) || keyPart(row.username);
  return [identity, keyPart(row.followerCount), keyPart(row.likesCount), keyPart(row.fitScore), creatorCountry(row)].join("|");
}

export interface AppliedRun {
  rows: CreatorRow[];
  opened: boolean;
  changed: boolean;
}

function isRowValue(value: unknown): value is CreatorRow {
  return typeof value === "object" && value !== null;
}

/** Merges the rows of one run record into the shown list. */
export function applyRunBody(shown: CreatorRow[], opened: boolean, record: unknown, final: boolean): AppliedRun {
  const fresh = liveItemsOf(record).filter(isRowValue);
  const merged = mergeLiveRows(shown, fresh, creatorKey, final, opened);
  return { ...merged, changed: merged.rows !== shown };
}

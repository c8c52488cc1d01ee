import { stageText } from "../../wording";

export const LookingThroughCreators = "Looking through creators.";

/**
 * A follower limit as typed: commas are thousands separators, decimal,
 * exponent and 0x/0o/0b notations are accepted, and fractions round down.
 */
export function parseFollowerCount(text: string): number | undefined {
  const cleaned = text.trim().replaceAll(",", "");
  if (cleaned === "") return undefined;
  const value = Number(cleaned);
  if (!Number.isFinite(value) || value < 0) return undefined;
  return Math.floor(value);
}

export interface FinderFields {
  phrase: string;
  country: string;
  minFollowers: string;
  maxFollowers: string;
}

export interface SearchFilters {
  country?: string[];
  followersMin?: number;
  followersMax?: number;
}

export interface SearchStartBody {
  query: string;
  sort: "fit";
  filters?: SearchFilters;
}

export type CheckedSearch = { ok: true; body: SearchStartBody } | { ok: false; message: string };

/** Checks the fields in the order the user reads them and builds the start request's body. */
export function checkSearch(fields: FinderFields): CheckedSearch {
  const query = fields.phrase.trim();
  if (query === "") return { ok: false, message: "Type a niche, country, or creator name." };
  const min = parseFollowerCount(fields.minFollowers);
  if (fields.minFollowers.trim() !== "" && min === undefined) {
    return { ok: false, message: "Min followers must be a number." };
  }
  const max = parseFollowerCount(fields.maxFollowers);
  if (fields.maxFollowers.trim() !== "" && max === undefined) {
    return { ok: false, message: "Max followers must be a number." };
  }
  if (min !== undefined && max !== undefined && min > max) {
    return { ok: false, message: "Min followers cannot be above max followers." };
  }
  const filters: SearchFilters = {};
  const country = fields.country.trim().toUpperCase();
  if (country !== "") filters.country = [country];
  if (min !== undefined) filters.followersMin = min;
  if (max !== undefined) filters.followersMax = max;
  const body: SearchStartBody = { query, sort: "fit" };
  if (Object.keys(filters).length > 0) body.filters = filters;
  return { ok: true, body };
}

/** The stage sentence, with the running count while the search is still going. */
export function finderStageLine(stage: unknown, count: number, pending: boolean): string {
  const base = stageText(stage, LookingThroughCreators);
  if (!pending || count <= 0) return base;
  return `${base.replace(/\.$/, "")}. ${count} so far.`;
}

import { compactCount, finiteNumber, trimmedText } from "../../wording";
import type { CreatorRow } from "./liveRows";

export type StatWord = "followers" | "likes";

const StillLoading: Record<StatWord, string> = {
  followers: "Followers still loading",
  likes: "Likes still loading",
};

const Unavailable: Record<StatWord, string> = {
  followers: "Follower count unavailable",
  likes: "Likes unavailable",
};

/** A follower or likes figure, or why there is none yet. */
export function statText(value: unknown, status: unknown, word: StatWord): string {
  if (finiteNumber(value) !== undefined) {
    return `${compactCount(value)} ${word}${status === "stale" ? " (stale)" : ""}`;
  }
  return status === "pending" ? StillLoading[word] : Unavailable[word];
}

/** The creator's niche, else the name of its first named category. */
export function creatorNiche(row: CreatorRow): string {
  const niche = trimmedText(row.niche);
  if (niche) return niche;
  if (!Array.isArray(row.categories)) return "";
  const named = row.categories.find(
    (entry: unknown) => typeof entry === "object" && entry !== null && typeof (entry as { name?: unknown }).name === "string",
  ) as { name: string } | undefined;
  return named ? named.name.trim() : "";
}

export function creatorTitle(row: CreatorRow): string {
  return trimmedText(row.displayName) || trimmedText(row.username);
}

/** The muted figures line of a card: followers · likes [· fit N]. */
export function creatorFigures(row: CreatorRow): string {
  const followers = statText(row.followerCount, row.followersStatus, "followers");
  const likes = statText(row.likesCount, row.statsStatus, "likes");
  const fit = finiteNumber(row.fitScore);
  // Math.round takes halves upward, so a fit of 72.5 reads 73.
  return `${followers} · ${likes}${fit === undefined ? "" : ` · fit ${Math.round(fit)}`}`;
}

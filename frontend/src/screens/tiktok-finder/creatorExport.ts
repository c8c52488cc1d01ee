import { finiteNumber, trimmedText } from "../../wording";
import type { CsvTable, SortChoice } from "../work-run/ResultTools";
import { TikTokWebsite } from "../work-run/sites";
import { creatorFigures, creatorNiche, creatorTitle } from "./creatorText";
import { creatorCountry, type CreatorRow } from "./liveRows";

/** The creator's public TikTok profile, or empty text without a username. */
export function creatorProfileUrl(row: CreatorRow): string {
  const username = trimmedText(row.username);
  return username ? `${TikTokWebsite}/@${encodeURIComponent(username)}` : "";
}

export const CreatorSortChoices: SortChoice<CreatorRow>[] = [
  { value: "service", label: "Best fit (service order)" },
  { value: "followers", label: "Most followers", figureOf: (row) => finiteNumber(row.followerCount) },
  { value: "likes", label: "Most likes", figureOf: (row) => finiteNumber(row.likesCount) },
];

/** What the filter box looks through: everything the card shows. */
export function creatorTexts(row: CreatorRow): string[] {
  const username = trimmedText(row.username);
  return [creatorTitle(row), username && `@${username}`, creatorCountry(row), creatorFigures(row), creatorNiche(row)];
}

const figure = (value: unknown) => {
  const number = finiteNumber(value);
  return number === undefined ? "" : String(number);
};

/** The shown cards as a spreadsheet: the card's fields with whole figures, and the profile link. */
export function creatorTable(rows: readonly CreatorRow[]): CsvTable {
  return {
    header: ["Name", "Username", "Verified", "Country", "Followers", "Likes", "Fit", "Niche", "Profile link"],
    rows: rows.map((row) => {
      const fit = finiteNumber(row.fitScore);
      return [
        creatorTitle(row),
        trimmedText(row.username),
        row.verified ? "Verified" : "",
        creatorCountry(row),
        figure(row.followerCount),
        figure(row.likesCount),
        fit === undefined ? "" : String(Math.round(fit)),
        creatorNiche(row),
        creatorProfileUrl(row),
      ];
    }),
  };
}

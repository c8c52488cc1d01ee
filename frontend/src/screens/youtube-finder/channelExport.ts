import type { CsvTable, SortChoice } from "../work-run/ResultTools";
import type { ChannelCard } from "./channelCards";

export const ChannelSortChoices: SortChoice<ChannelCard>[] = [
  { value: "service", label: "Best match (service order)" },
  { value: "subscribers", label: "Most subscribers", figureOf: (card) => card.subscriberCount },
];

/** What the filter box looks through: everything the card shows. */
export function channelTexts(card: ChannelCard): string[] {
  return [card.title, card.handle, card.country, card.detail];
}

/** The shown cards as a spreadsheet: the card's fields with the whole subscriber figure, and the link. */
export function channelTable(cards: readonly ChannelCard[]): CsvTable {
  return {
    header: ["Channel", "Handle", "Subscribers", "Country", "Description", "Channel link"],
    rows: cards.map((card) => [
      card.title,
      card.handle,
      card.subscriberCount === undefined ? "" : String(card.subscriberCount),
      card.country,
      card.detail,
      card.url,
    ]),
  };
}

import { compactCount, countryText } from "../../wording";
import { YouTubeWebsite } from "../work-run/sites";

export interface ChannelCard {
  id: string;
  title: string;
  handle: string;
  subscribers: string;
  country: string;
  detail: string;
  url: string;
  /** The figure behind `subscribers`, for sorting and export; none when there is no figure. */
  subscriberCount?: number;
}

/** The service asks for 12 channels but may send more; this many are shown. */
export const MaxChannelCards = 24;
export const DetailLength = 220;

type Entry = Record<string, unknown>;

function asEntry(value: unknown): Entry {
  return typeof value === "object" && value !== null ? (value as Entry) : {};
}

/** The trimmed text of the first of `keys` that holds more than white space. */
function textOf(entry: Entry, ...keys: string[]): string {
  for (const key of keys) {
    const value = entry[key];
    if (typeof value === "string" && value.trim() !== "") return value.trim();
  }
  return "";
}

/** The first subscriber field that is present, as sent. */
function subscriberValue(entry: Entry): unknown {
  const keys = ["subscriber_count", "subscribers", "subscriberCount", "stats"];
  return keys.map((key) => entry[key]).find((v) => v !== undefined && v !== null);
}

function subscriberFigure(entry: Entry): string {
  const value = subscriberValue(entry);
  // Only numbers and numeric text are figures; blank text or an object must not read as 0.
  if (typeof value === "number") return compactCount(value);
  if (typeof value === "string" && value.trim() !== "") return compactCount(value.trim());
  return compactCount(undefined);
}

/** The whole subscriber figure, for sorting and export; none when the card shows the dash. */
function subscriberCount(entry: Entry): number | undefined {
  const value = subscriberValue(entry);
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof number === "number" && Number.isFinite(number) ? number : undefined;
}

function isWebAddress(text: string): boolean {
  try {
    const { protocol } = new URL(text);
    return protocol === "https:" || protocol === "http:";
  } catch {
    return false;
  }
}

/** Only web addresses become links: any other scheme the service sends must not run in the page. */
function channelUrl(entry: Entry): string {
  const given = ["profile_url", "channel_url", "url"].map((key) => textOf(entry, key)).find(isWebAddress);
  if (given) return given;
  const channelId = textOf(entry, "channel_id");
  return channelId ? `${YouTubeWebsite}/channel/${encodeURIComponent(channelId)}` : "";
}

function channelCard(value: unknown, position: number): ChannelCard {
  const entry = asEntry(value);
  const title = textOf(entry, "channel_title", "title", "name") || "YouTube channel";
  return {
    id: textOf(entry, "channel_id") || `${position}-${title}`,
    title,
    handle: textOf(entry, "custom_url", "handle", "channel_id"),
    subscribers: subscriberFigure(entry),
    subscriberCount: subscriberCount(entry),
    country: countryText(entry.country) || textOf(entry, "country_code", "region"),
    detail: textOf(entry, "description", "about", "niche"),
    url: channelUrl(entry),
  };
}

/** Cards for the `results` of a discover answer; anything but an array gives none. */
export function channelCards(results: unknown): ChannelCard[] {
  return Array.isArray(results) ? results.slice(0, MaxChannelCards).map(channelCard) : [];
}

/** Compare key: a repeated search with the same figures leaves the cards as they are. */
export function channelCardKey(card: ChannelCard): string {
  return [card.id, card.title, card.subscribers, card.country].join("|");
}

/** The description line, cut without an ellipsis. */
export function shortDetail(detail: string): string {
  return detail.slice(0, DetailLength);
}

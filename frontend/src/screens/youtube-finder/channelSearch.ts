import { answerFailed } from "../../bridge/backend";
import type { NoteBalance } from "../work-run/credits";
import { startRequest } from "../work-run/startRequest";
import { sameRowKeys, serviceErrorMessage, thrownMessage } from "../../wording";
import { channelCardKey, channelCards, type ChannelCard } from "./channelCards";

export const ChannelLimit = 12;
const DiscoverTimeoutMs = 120_000;

export const EmptyQuery = "Type a topic or channel name.";
const CouldNotFinish = "YouTube Finder could not finish that search.";
const CouldNotReach = "Could not reach YouTube Finder. Retry.";
export const NoChannels = "No channels matched. Try a broader topic or clear the country.";

export interface DiscoverBody {
  query: string;
  limit: number;
  country: string | null;
  enrichment: "lite";
}

/** The discover request's body, or none when there is nothing to search for. */
export function discoverBody(query: string, country: string): DiscoverBody | undefined {
  const trimmed = query.trim();
  if (trimmed === "") return undefined;
  // Unlike the TikTok search, the country goes as typed: the service matches it itself.
  return { query: trimmed, limit: ChannelLimit, country: country.trim() || null, enrichment: "lite" };
}

export interface ChannelView {
  showCards(cards: ChannelCard[]): void;
  setError(message: string): void;
  setNotice(message: string): void;
}

/** One channel search. Never throws; the cards on screen stay through a failure. */
export async function runChannelSearch(
  body: DiscoverBody,
  shown: ChannelCard[],
  view: ChannelView,
  noteBalance: NoteBalance,
): Promise<void> {
  try {
    const reply = await startRequest("/api/youtube/discover", { body, timeoutMs: DiscoverTimeoutMs }, noteBalance);
    if (answerFailed(reply)) {
      view.setError(serviceErrorMessage(reply.body, CouldNotFinish));
      return;
    }
    const fresh = channelCards(reply.body.results);
    if (fresh.length === 0) {
      view.showCards([]);
      view.setNotice(NoChannels);
    } else if (!sameRowKeys(shown, fresh, channelCardKey)) {
      view.showCards(fresh);
    }
  } catch (error) {
    view.setError(thrownMessage(error, CouldNotReach));
  }
}

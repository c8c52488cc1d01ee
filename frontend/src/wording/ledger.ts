/** Exact credit-ledger reason → label in the credit history. */
export const LedgerKindLabels: Readonly<Record<string, string>> = Object.freeze({
  DOWNLOAD_VIDEO_RESERVE: "Download reserved",
  DOWNLOAD_VIDEO_COMMIT: "Download",
  DOWNLOAD_VIDEO_REFUND: "Download refunded",
  RESEARCH_DISCOVER: "TikTok search reserved",
  RESEARCH_DISCOVER_COMMIT: "TikTok search",
  RESEARCH_DISCOVER_REFUND: "TikTok search refunded",
  YOUTUBE_RESEARCH: "YouTube search",
  YOUTUBE_RESEARCH_COMMIT: "YouTube search",
  YOUTUBE_RESEARCH_REFUND: "YouTube search refunded",
  TFS_REACTION: "Reaction reserved",
  TFS_REACTION_COMMIT: "Reaction merge",
  TFS_REACTION_REFUND: "Reaction refunded",
  STARTER_GRANT: "Starter credits",
  ADMIN_GRANT: "Credits added",
  ADMIN_ADJUST: "Credit adjustment",
  OFFER_GRANT: "Offer credits",
});

const NoLabel = "Credit update";

export function ledgerLabel(reason: unknown): string {
  if (typeof reason !== "string" || reason.trim() === "") return NoLabel;
  const trimmed = reason.trim();
  if (Object.hasOwn(LedgerKindLabels, trimmed)) return LedgerKindLabels[trimmed];
  // An unknown reason still reads as words: "PROMO_BONUS" → "Promo bonus".
  const words = trimmed.toLowerCase().replace(/[_-]+/g, " ").replace(/\s+/g, " ").trim();
  return words === "" ? NoLabel : words[0].toUpperCase() + words.slice(1);
}

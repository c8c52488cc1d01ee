import { TikTokDomain, YouTubeDomain, YouTubeShortDomain } from "../config";

export type LinkPlatform = "youtube" | "tiktok";

/** Which site a pasted link belongs to; a text naming both counts as YouTube. */
export function linkPlatform(text: string): LinkPlatform | undefined {
  const link = String(text).trim().toLowerCase();
  if (link.includes(`${YouTubeDomain}/`) || link.includes(`${YouTubeShortDomain}/`)) return "youtube";
  if (link.includes(`${TikTokDomain}/`)) return "tiktok";
  return undefined;
}

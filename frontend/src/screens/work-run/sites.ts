import { TikTokDomain, YouTubeDomain } from "../../config";

/** Public web addresses of the outside sites, for placeholders, messages and channel links. */
export const YouTubeWebsite = `https://www.${YouTubeDomain}`;
export const TikTokWebsite = `https://www.${TikTokDomain}`;

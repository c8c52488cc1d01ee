// Build settings of the front end. Outside sites' domains are only used to
// recognise pasted links, never to reach those sites.

export const YouTubeDomain = "youtube.com";
export const YouTubeShortDomain = "youtu.be";
export const TikTokDomain = "tiktok.com";

/** The store page where the companion Play app (and with it, credits) is obtained. */
export const BuyCreditsUrl: string =
  import.meta.env.VITE_BUY_CREDITS_URL || "https://play.google.com/store/apps/details?id=com.zoltquarn.play";

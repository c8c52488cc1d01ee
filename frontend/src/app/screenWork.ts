import type { ScreenId } from "./frame";
import type { ScreenWork } from "./workActivity";

/** How each screen's work is named in the window title and in notifications. */
export const ScreenWorkWords: Readonly<Record<ScreenId, ScreenWork>> = {
  "tiktok-finder": { verb: "Searching TikTok", name: "TikTok Finder", fallback: "The search finished." },
  "tiktok-download": { verb: "Downloading", name: "TikTok Downloader", fallback: "The download ended." },
  "youtube-finder": { verb: "Searching YouTube", name: "YouTube Finder", fallback: "The search finished." },
  "youtube-download": { verb: "Downloading", name: "YouTube Downloader", fallback: "The download ended." },
  studio: { verb: "Working in Transform Studio", name: "Transform Studio", fallback: "The step in Transform Studio ended." },
  account: { verb: "Working", name: "Account", fallback: "Done." },
};

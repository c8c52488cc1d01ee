import type { DragEvent } from "react";
import { linkPlatform, type LinkPlatform } from "../../wording";

/** The dropped text or address list as one link of `platform`, or none. */
export function droppedLink(data: Pick<DataTransfer, "getData">, platform: LinkPlatform): string | undefined {
  // An address list names one address a line; "#" lines are comments.
  const addresses = data
    .getData("text/uri-list")
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith("#"));
  for (const candidate of [addresses[0], data.getData("text/plain").trim()]) {
    if (candidate && linkPlatform(candidate) === platform) return candidate;
  }
  return undefined;
}

/** Drop handlers for a screen: a `platform` link dropped anywhere on it becomes its link. */
export function linkDropHandlers(platform: LinkPlatform, onLink: (link: string) => void) {
  return {
    onDragOver(event: DragEvent) {
      event.preventDefault();
    },
    onDrop(event: DragEvent) {
      event.preventDefault();
      const link = droppedLink(event.dataTransfer, platform);
      if (link) onLink(link);
    },
  };
}

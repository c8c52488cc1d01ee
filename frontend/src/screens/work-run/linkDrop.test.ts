import { describe, expect, it } from "vitest";
import { droppedLink } from "./linkDrop";

function dropped(data: Record<string, string>) {
  return { getData: (type: string) => data[type] ?? "" };
}

describe("droppedLink", () => {
  it.each<[string, Record<string, string>, "tiktok" | "youtube", string | undefined]>([
    [
      "an address list's first address",
      { "text/uri-list": "# from the browser\r\nhttps://www.tiktok.com/@a/video/1\r\n" },
      "tiktok",
      "https://www.tiktok.com/@a/video/1",
    ],
    ["plain text when no list came", { "text/plain": "  https://youtu.be/abc \n" }, "youtube", "https://youtu.be/abc"],
    [
      "plain text when the list is another site",
      { "text/uri-list": "https://example.com/", "text/plain": "https://www.youtube.com/watch?v=x" },
      "youtube",
      "https://www.youtube.com/watch?v=x",
    ],
    ["nothing for the other platform's link", { "text/uri-list": "https://www.youtube.com/watch?v=x" }, "tiktok", undefined],
    ["nothing for a file", { "text/uri-list": "file:///home/u/video.mp4" }, "tiktok", undefined],
    ["nothing for an empty drop", {}, "youtube", undefined],
  ])("takes %s", (_case, data, platform, link) => {
    expect(droppedLink(dropped(data), platform)).toBe(link);
  });
});

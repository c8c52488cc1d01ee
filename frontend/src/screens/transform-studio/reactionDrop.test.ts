import { describe, expect, it } from "vitest";
import { droppedVideo } from "./reactionDrop";

const file = (name: string, type: string) => new File(["x"], name, { type });

describe("droppedVideo", () => {
  it.each<[string, File[], string | undefined]>([
    ["a video by its type", [file("me.webm", "video/webm")], "me.webm"],
    ["the first video among other files", [file("notes.txt", "text/plain"), file("take.mp4", "video/mp4")], "take.mp4"],
    ["a video by its name when no type came", [file("take.MKV", "")], "take.MKV"],
    ["no picture", [file("face.png", "image/png")], undefined],
    ["no typeless file of another kind", [file("run.sh", "")], undefined],
    ["nothing from an empty drop", [], undefined],
  ])("takes %s", (_case, files, name) => {
    expect(droppedVideo(files)?.name).toBe(name);
  });
});

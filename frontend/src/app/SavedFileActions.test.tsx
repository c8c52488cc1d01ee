// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { Banner } from "./components";
import { SavedFileActions } from "./SavedFileActions";
import { installBridge, removeBridge } from "../test/fakeBridge";

afterEach(removeBridge);

// What the desktop answers when it has no file manager or player: its own words, not the user's.
const DesktopReason = "Failed to find default application for content type ‘video/mp4’";

describe("a saved file's actions that fail", () => {
  it.each([
    ["Show in folder", "reveal_item", "The folder could not be opened."],
    ["Open", "open_saved_file", "The file could not be opened."],
  ])("say so in an error of their own for %s, in the program's words", async (button, command, sentence) => {
    installBridge({
      [command]: () => {
        throw DesktopReason;
      },
    });
    render(
      <Banner kind="ok">
        Saved /home/maya/Downloads/clip.mp4
        <SavedFileActions path="/home/maya/Downloads/clip.mp4" />
      </Banner>,
    );
    await act(async () => fireEvent.click(screen.getByRole("button", { name: button })));
    const failure = screen.getByRole("alert");
    expect(failure).toHaveTextContent(sentence);
    expect(failure).toHaveClass("action-failed");
    expect(document.body).not.toHaveTextContent("Failed to find");
  });
});

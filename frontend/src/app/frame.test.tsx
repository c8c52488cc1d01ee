// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { AppRoot } from "./AppRoot";
import { fakeService, signedInRoutes } from "../test/fakeService";

// The main area scrolls on its own in the window, as the style sheet has it; the tests see no
// style sheet otherwise.
let sheet: HTMLStyleElement;
beforeEach(() => {
  sheet = document.createElement("style");
  sheet.textContent = ".main { overflow-y: auto; }";
  document.head.append(sheet);
});
afterEach(() => sheet.remove());

async function signedInFrame() {
  fakeService(signedInRoutes());
  render(<AppRoot />);
  await screen.findByRole("button", { name: "Sign out" });
  return document.querySelector<HTMLElement>(".main")!;
}

const open = (name: string) =>
  fireEvent.click(
    within(document.querySelector<HTMLElement>(".side nav")!).getByRole("button", { name: new RegExp(`^${name}`) }),
  );

describe("the frame as it switches screens", () => {
  it("opens each screen where it was left, and a screen seen for the first time at its top", async () => {
    const main = await signedInFrame();
    open("Account");
    main.scrollTop = 600;
    open("Transform Studio");
    expect(main.scrollTop).toBe(0);
    main.scrollTop = 250;
    open("Account");
    expect(main.scrollTop).toBe(600);
    open("Transform Studio");
    expect(main.scrollTop).toBe(250);
  });

  it("puts the focus on the shown screen's heading, also as the frame first shows", async () => {
    await signedInFrame();
    // The frame first shows from an answer of the service, outside any event: its effects run just after.
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1, name: "TikTok Finder" })));
    for (const name of ["YouTube Downloader", "Account", "TikTok Finder"]) {
      open(name);
      expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1, name }));
    }
  });

  it("marks only the shown screen's button as the current page", async () => {
    await signedInFrame();
    open("YouTube Finder");
    const buttons = within(document.querySelector<HTMLElement>(".side nav")!).getAllByRole("button");
    expect(buttons.map((button) => [button.firstChild?.textContent, button.getAttribute("aria-current")])).toEqual([
      ["TikTok Finder", null],
      ["TikTok Downloader", null],
      ["YouTube Finder", "page"],
      ["YouTube Downloader", null],
      ["Transform Studio", null],
      ["Account", null],
    ]);
  });

  it("leads past the side bar with a skip link, its first stop", async () => {
    await signedInFrame();
    open("Account");
    const skip = screen.getByRole("link", { name: "Skip to the screen" });
    const stops = [...document.querySelectorAll<HTMLElement>(".app a[href], .app button, .app input")];
    expect(stops[0]).toBe(skip);
    skip.focus();
    fireEvent.click(skip);
    expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1, name: "Account" }));
  });
});

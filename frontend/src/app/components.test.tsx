// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { Banner, BrandName, EmptyPanel, LogoMark, OutcomeNote, ProgressLine, VerifyNotice } from "./components";

describe("shared components", () => {
  it.each<[string, number | undefined, string, string, string, string]>([
    ["a known figure", 42, "42%", "42", "", "42%"],
    ["no figure yet", undefined, "In progress", "0", "indeterminate", ""],
  ])("ProgressLine with %s", (_name, percent, right, valueNow, barClass, barWidth) => {
    const { container } = render(<ProgressLine stage="Downloading the video." elapsed={3} percent={percent} />);
    expect(container.querySelector(".progress-head")).toHaveTextContent(`Downloading the video. 3s${right}`);
    const track = screen.getByRole("progressbar", { name: "Downloading the video. 3s" });
    expect(track).toHaveAttribute("aria-valuenow", valueNow);
    const bar = track.querySelector("i")!;
    expect([bar.className, bar.style.width]).toEqual([barClass, barWidth]);
  });

  // The seconds and the figure change all the time: only the stage is told, politely, outside the drawn line.
  it("tells a screen reader the stage alone, politely", () => {
    const { container } = render(<ProgressLine stage="Downloading the video." elapsed={3} percent={42} />);
    const told = screen.getByRole("status");
    expect([told.textContent, told.className]).toEqual(["Downloading the video.", "visually-hidden"]);
    expect(container.querySelector(".progress-head")!.closest("[role], [aria-live]")).toBeNull();
  });

  // A screen reader of the window hears an object added to a live region, not changed text in it:
  // a new stage is a new paragraph, and a kept one still says what it was told with.
  it.each<[string, [string, number, number?], [string, number, number?], [boolean, string]]>([
    ["a tick of the seconds", ["Downloading the video.", 3], ["Downloading the video.", 4], [false, "Downloading the video."]],
    ["a new percent", ["Downloading the video.", 3, 42], ["Downloading the video.", 3, 43], [false, "Downloading the video."]],
    [
      "a new figure in the sentence",
      ["Ranking the matches. 1 so far.", 3],
      ["Ranking the matches. 2 so far.", 4],
      [false, "Ranking the matches. 1 so far."],
    ],
    ["a new stage", ["Downloading the video.", 3, 42], ["Preparing the file.", 4, 100], [true, "Preparing the file."]],
    [
      "new words around a figure",
      ["Looking through creators. 3 so far.", 3],
      ["Ranking the matches. 3 so far.", 3],
      [true, "Ranking the matches. 3 so far."],
    ],
  ])(
    "after %s tells [a new paragraph, its text]: %j",
    (_case, [stage, elapsed, percent], [nextStage, nextElapsed, nextPercent], told) => {
      const { rerender } = render(<ProgressLine stage={stage} elapsed={elapsed} percent={percent} />);
      const first = screen.getByRole("status").firstElementChild;
      rerender(<ProgressLine stage={nextStage} elapsed={nextElapsed} percent={nextPercent} />);
      const shown = [...screen.getByRole("status").children];
      expect(shown.map((paragraph) => [paragraph !== first, paragraph.textContent])).toEqual([told]);
    },
  );

  it.each<[undefined | "warn" | "error" | "ok", string]>([
    [undefined, "banner"],
    ["warn", "banner"],
    ["error", "banner error"],
    ["ok", "banner ok"],
  ])("Banner of kind %s has the classes %s", (kind, classes) => {
    render(<Banner kind={kind}>Saved.</Banner>);
    expect(screen.getByText("Saved.").className).toBe(classes);
  });

  // An error is said at once, an outcome when the reader pauses; a standing warning only when read.
  it.each<[string, ReactElement, string | null, string | null]>([
    ["an error banner", <Banner kind="error">Said.</Banner>, "alert", null],
    ["a saved banner", <Banner kind="ok">Said.</Banner>, null, "polite"],
    ["a warning banner", <Banner kind="warn">Said.</Banner>, null, null],
    ["an outcome note", <OutcomeNote>Said.</OutcomeNote>, null, "polite"],
  ])("announces %s with role %s and live %s", (_case, element, role, live) => {
    render(element);
    const shown = screen.getByText("Said.");
    expect([shown.getAttribute("role"), shown.getAttribute("aria-live")]).toEqual([role, live]);
  });

  it("keeps a progress line that repeats another out of what is announced", () => {
    render(<ProgressLine stage="Saving the file." percent={100} live={false} />);
    expect(screen.queryByRole("status")).toBeNull();
    expect(document.querySelector("[aria-live]")).toBeNull();
    expect(screen.getByRole("progressbar", { name: "Saving the file." })).toBeInTheDocument();
  });

  it.each<[boolean | undefined, boolean]>([
    [true, false],
    [false, true],
    [undefined, true],
  ])("VerifyNotice for verified %s shows the notice: %s", (verified, shown) => {
    const { container } = render(<VerifyNotice verified={verified} />);
    expect(container.querySelector(".banner") !== null).toBe(shown);
  });

  it("draws the brand, the logo and an empty panel", () => {
    const { container } = render(
      <>
        <LogoMark size={24} />
        <BrandName />
        <EmptyPanel title="No search yet" body="Results show up here." />
      </>,
    );
    // An image of the logo file itself, from a data URL, with an empty alternative text.
    const logo = container.querySelector("img.logo")!;
    expect(["alt", "aria-hidden", "width", "height"].map((name) => logo.getAttribute(name))).toEqual(["", "true", "24", "24"]);
    const [kind, data] = logo.getAttribute("src")!.split(",", 2);
    expect(kind).toBe("data:image/svg+xml");
    const artwork = new DOMParser().parseFromString(decodeURIComponent(data), "image/svg+xml").documentElement;
    expect(["viewBox", "role", "aria-label"].map((name) => artwork.getAttribute(name))).toEqual(["0 0 200 200", "img", "ZOLT"]);
    expect(artwork.querySelector("title")?.textContent).toBe("ZOLT");
    expect(artwork.querySelector("rect")?.getAttribute("rx")).toBe("44");
    expect(artwork.querySelectorAll("g > circle")).toHaveLength(4);
    expect(container.querySelector("strong")).toHaveTextContent("ZOLT Quarn");
    expect(container.querySelector(".brand-quarn")).toHaveTextContent("Quarn");
    expect(screen.getByRole("heading", { level: 3, name: "No search yet" })).toBeInTheDocument();
    expect(screen.getByText("Results show up here.")).toHaveClass("muted");
  });
});

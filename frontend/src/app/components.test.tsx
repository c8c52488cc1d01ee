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
    render(<ProgressLine label="Downloading the video. 3s" percent={percent} />);
    const line = screen.getByRole("status");
    expect(line).toHaveAttribute("aria-live", "polite");
    expect(line.querySelector(".progress-head")).toHaveTextContent(`Downloading the video. 3s${right}`);
    const track = screen.getByRole("progressbar");
    expect(track).toHaveAttribute("aria-valuenow", valueNow);
    const bar = track.querySelector("i")!;
    expect([bar.className, bar.style.width]).toEqual([barClass, barWidth]);
  });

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
    render(<ProgressLine label="Saving the file." percent={100} live={false} />);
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

import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { Banner, BrandName, EmptyPanel, LogoMark, ProgressLine, VerifyNotice } from "./components";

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
    // The logo file's shapes, drawn inline as decoration: hidden from screen readers, without the
    // file's title (which would show as a tooltip).
    const logo = container.querySelector("svg.logo")!;
    expect(["aria-hidden", "width", "height", "viewBox"].map((name) => logo.getAttribute(name))).toEqual([
      "true",
      "24",
      "24",
      "0 0 200 200",
    ]);
    expect([...logo.children].map((shape) => shape.tagName)).toEqual(["rect", "path", "g"]);
    expect(logo.querySelectorAll("g > circle")).toHaveLength(4);
    expect(logo.querySelector("title")).toBeNull();
    expect(container.querySelector("strong")).toHaveTextContent("ZOLT Quarn");
    expect(container.querySelector(".brand-quarn")).toHaveTextContent("Quarn");
    expect(screen.getByRole("heading", { level: 3, name: "No search yet" })).toBeInTheDocument();
    expect(screen.getByText("Results show up here.")).toHaveClass("muted");
  });
});

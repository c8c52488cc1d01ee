// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, waitFor } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { installBridge } from "../test/fakeBridge";
import { Banner, ProgressLine } from "./components";
import { SavedFileActions } from "./SavedFileActions";
import { ScreenWorkScope, useWorkActivity, WorkActivity, workTitle, type ScreenWork } from "./workActivity";

afterEach(() => {
  document.title = "ZOLT Quarn";
});

const Screens: Record<string, ScreenWork> = {
  finder: { verb: "Searching", name: "Finder", fallback: "The search finished." },
  download: { verb: "Downloading", name: "Downloader", fallback: "The download ended." },
};

describe("workTitle", () => {
  it.each<[string, { verb: string; percent?: number }[], string]>([
    ["nothing runs", [], "ZOLT Quarn"],
    ["a run with a figure", [{ verb: "Downloading", percent: 45 }], "Downloading 45% — ZOLT Quarn"],
    ["a run without one", [{ verb: "Searching" }], "Searching… — ZOLT Quarn"],
    ["two runs", [{ verb: "Searching" }, { verb: "Downloading", percent: 3 }], "Searching… and 1 more — ZOLT Quarn"],
  ])("%s", (_case, running, title) => {
    expect(workTitle(running)).toBe(title);
  });
});

/** One screen whose run the test drives: the progress line shows while `running`, then `after`. */
function Screen({
  activity,
  screen,
  running,
  after,
}: {
  activity: WorkActivity;
  screen: string;
  running: boolean;
  after?: ReactNode;
}) {
  return (
    <ScreenWorkScope activity={activity} screen={screen}>
      {running ? <ProgressLine stage="Working." percent={45} /> : after}
    </ScreenWorkScope>
  );
}

function harness() {
  const titles: string[] = [];
  const finished = vi.fn();
  const activity = new WorkActivity(Screens, (title) => titles.push(title), finished);
  return { activity, titles, finished };
}

describe("a screen's work as the progress line and banners show it", () => {
  it.each<[string, ReactNode, string]>([
    ["an error banner", <Banner kind="error">The service is busy. Retry.</Banner>, "The service is busy. Retry."],
    ["no banner", null, "The download ended."],
    ["a warning only", <Banner>Verify the account.</Banner>, "The download ended."],
  ])("ends with %s as the outcome", async (_case, after, outcome) => {
    const { activity, titles, finished } = harness();
    const { rerender } = render(<Screen activity={activity} screen="download" running />);
    rerender(<Screen activity={activity} screen="download" running={false} after={after} />);
    await waitFor(() => expect(finished).toHaveBeenCalledTimes(1));
    expect(finished).toHaveBeenCalledWith("download", Screens.download, outcome);
    expect(titles).toEqual(["Downloading 45% — ZOLT Quarn", "ZOLT Quarn"]);
  });

  it("reads a saved banner without its buttons", async () => {
    installBridge({});
    const { activity, finished } = harness();
    const saved = (
      <Banner kind="ok">
        Saved /home/u/Downloads/a.mp4
        <SavedFileActions path="/home/u/Downloads/a.mp4" />
      </Banner>
    );
    const { rerender } = render(<Screen activity={activity} screen="download" running />);
    rerender(<Screen activity={activity} screen="download" running={false} after={saved} />);
    await waitFor(() => expect(finished).toHaveBeenCalledWith("download", Screens.download, "Saved /home/u/Downloads/a.mp4"));
  });

  it("does not take an earlier run's banner as this run's outcome", async () => {
    const { activity, finished } = harness();
    const earlier = <Banner kind="error">The first run failed.</Banner>;
    const { rerender } = render(<Screen activity={activity} screen="finder" running={false} after={earlier} />);
    rerender(<Screen activity={activity} screen="finder" running />);
    rerender(<Screen activity={activity} screen="finder" running={false} />);
    await waitFor(() => expect(finished).toHaveBeenCalledWith("finder", Screens.finder, "The search finished."));
  });
});

function Frame() {
  const activity = useWorkActivity(Screens);
  const [running, setRunning] = useState(true);
  return (
    <>
      <button onClick={() => setRunning(false)}>end</button>
      <Screen activity={activity} screen="finder" running={running} after={<Banner kind="ok">12 creators.</Banner>} />
    </>
  );
}

describe("the frame's work activity", () => {
  it("says nothing of work that ends because the frame went away", async () => {
    const calls = installBridge({ notify_finished: () => null });
    const { unmount } = render(<Frame />);
    unmount();
    await new Promise((done) => setTimeout(done, 20));
    expect(calls).toEqual([]);
    expect(document.title).toBe("ZOLT Quarn");
  });

  it("names the work in the page title and hands the outcome to the desktop", async () => {
    const calls = installBridge({ notify_finished: () => null });
    const { getByText, unmount } = render(<Frame />);
    expect(document.title).toBe("Searching 45% — ZOLT Quarn");
    getByText("end").click();
    await waitFor(() => expect(calls.map((c) => c.command)).toEqual(["notify_finished"]));
    expect(calls[0].args).toEqual({ screen: "finder", title: "Finder", body: "12 creators." });
    expect(document.title).toBe("ZOLT Quarn");
    unmount();
  });
});

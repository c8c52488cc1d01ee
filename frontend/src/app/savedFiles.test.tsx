// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { TikTokDownloaderScreen } from "../screens/tiktok-downloader/TikTokDownloaderScreen";
import { advance } from "../test/clock";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { fakeService } from "../test/fakeService";
import { fakeSession } from "../test/fakeSession";
import { SavedFileLog, SavedFileLogContext, fileNameOf } from "./savedFiles";
import { ScreenWorkWords } from "./screenWork";
import { ScreenWorkScope, WorkActivity } from "./workActivity";
import { SavedFilesButton } from "./SavedFilesList";

const ScreenNames = { "tiktok-download": "TikTok Downloader", studio: "Transform Studio", "youtube-finder": "YouTube Finder" };

/** A log holding a download, then a merge, then an export, a minute apart. */
function threeSaves() {
  const log = new SavedFileLog();
  log.add("/home/u/Downloads/clip.mp4", "tiktok-download", true, new Date(2026, 0, 5, 9, 4));
  log.add("/home/u/Downloads/reaction-2.mp4", "studio", true, new Date(2026, 0, 5, 9, 5));
  log.add("/home/u/Downloads/youtube-channels-20260105-090600.csv", "youtube-finder", false, new Date(2026, 0, 5, 9, 6));
  return log;
}

const entries = () => within(screen.getByRole("dialog", { name: "Saved files" })).getAllByRole("listitem");

afterEach(removeBridge);

describe("the saved-files list", () => {
  it.each([
    ["/home/u/Downloads/clip.mp4", "clip.mp4"],
    ["C:\\Users\\u\\Downloads\\clip.mp4", "clip.mp4"],
    ["clip.mp4", "clip.mp4"],
  ])("names %s by its last part", (path, name) => expect(fileNameOf(path)).toBe(name));

  it("lists every saved file newest first, with its screen, time and the actions its kind allows", async () => {
    const exists = vi.fn((args: Record<string, unknown>) => args.path !== "/home/u/Downloads/clip.mp4");
    const calls = installBridge({ saved_file_exists: exists, reveal_item: () => null, open_saved_file: () => null });
    render(<SavedFilesButton log={threeSaves()} screenNames={ScreenNames} />);
    const button = screen.getByRole("button", { name: "Saved files 3" });
    fireEvent.click(button);
    await act(async () => {});

    expect(entries().map((entry) => entry.textContent)).toEqual([
      expect.stringMatching(/^youtube-channels-20260105-090600\.csvYouTube Finder · 9:06 AMShow in folder$/),
      expect.stringMatching(/^reaction-2\.mp4Transform Studio · 9:05 AMShow in folderOpen$/),
      // Deleted or moved since: said so, and nothing offered that could not work.
      "clip.mp4TikTok Downloader · 9:04 AM · Moved or deleted",
    ]);
    expect(exists.mock.calls.map(([args]) => args.path)).toHaveLength(3);
    fireEvent.click(within(entries()[1]).getByRole("button", { name: "Show in folder" }));
    expect(calls.at(-1)).toEqual({ command: "reveal_item", args: { path: "/home/u/Downloads/reaction-2.mp4" } });

    // The heading takes the focus; Esc closes the list and gives it back to the button.
    expect(screen.getByRole("heading", { name: "Saved files" })).toHaveFocus();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(button).toHaveFocus();
  });

  it("counts files saved while it is open, and shows no buttons in a browser", async () => {
    const log = new SavedFileLog();
    render(<SavedFilesButton log={log} screenNames={ScreenNames} />);
    fireEvent.click(screen.getByRole("button", { name: "Saved files 0" }));
    expect(screen.getByRole("dialog")).toHaveTextContent(
      "Files you download, merge or export while ZOLT Quarn is open are listed here.",
    );
    act(() => log.add("clip.mp4", "tiktok-download", true));
    expect(screen.getByRole("button", { name: "Saved files 1" })).toBeInTheDocument();
    expect(entries()).toHaveLength(1);
    expect(within(entries()[0]).queryByRole("button")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("what joins the list", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("takes a downloader's saved file under that screen, and nothing from a failed save", async () => {
    const service = fakeService(() => ({
      status: 200,
      body: { ok: true, job: { id: "j", status: "ready", downloadPath: "/file/j", filename: "clip.mp4" } },
    }));
    const save = service.saveInto("/dl");
    const log = new SavedFileLog();
    const activity = new WorkActivity(
      ScreenWorkWords,
      () => {},
      () => {},
    );
    render(
      <SavedFileLogContext.Provider value={log}>
        <ScreenWorkScope activity={activity} screen="tiktok-download">
          <TikTokDownloaderScreen session={fakeSession(true)} />
        </ScreenWorkScope>
      </SavedFileLogContext.Provider>,
    );
    const field = screen.getByLabelText("TikTok link");
    fireEvent.change(field, { target: { value: "https://www.tiktok.com/@maya/video/1" } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(10);
    save.mockRejectedValueOnce("Could not write the download.");
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(10);

    expect(screen.getByText("Could not write the download.", { selector: ".banner" })).toBeInTheDocument();
    expect(log.list().map(({ path, name, screen, video }) => ({ path, name, screen, video }))).toEqual([
      { path: "/dl/clip.mp4", name: "clip.mp4", screen: "tiktok-download", video: true },
    ]);
  });
});

// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { fakeService, inTurn, serve } from "../../test/fakeService";
import { TikTokDownloaderScreen } from "./TikTokDownloaderScreen";
import { progressLine } from "../../test/progressLine";

const linkField = () => screen.getByLabelText("TikTok link");

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("TikTokDownloaderScreen", () => {
  it("names the TikTok address for a link of another site and sends nothing", () => {
    const sent = serve();
    render(<TikTokDownloaderScreen session={fakeSession(true, { costPerVideo: 4 })} />);
    expect(screen.getByText("4 credits")).toBeInTheDocument();
    expect(linkField()).toHaveAttribute("placeholder", "https://www.tiktok.com/@name/video/…");
    fireEvent.change(linkField(), { target: { value: "https://youtu.be/abc" } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    expect(screen.getByText("Paste a full TikTok link, including https://www.tiktok.com/.")).toBeInTheDocument();
    expect(sent).toHaveLength(0);
  });

  it("queues the modified copy, follows the job's percent and shows where the file went", async () => {
    const service = fakeService(
      inTurn(
        { status: 200, body: { ok: true, job: { id: "j1", status: "queued" } } },
        { status: 200, body: { job: { id: "j1", status: "downloading", progress: 42 } } },
        { status: 200, body: { job: { id: "j1", status: "ready", downloadPath: "/api/download/file/j1" } } },
      ),
    );
    const { sent } = service;
    let finishSave: (path: string) => void = () => {};
    const save = service.saveInto("/unused");
    save.mockImplementation(() => new Promise((resolve) => (finishSave = resolve)));
    const session = fakeSession(true);
    render(<TikTokDownloaderScreen session={session} />);
    fireEvent.change(linkField(), { target: { value: " https://www.tiktok.com/@maya/video/1 " } });
    fireEvent.change(screen.getByLabelText("File"), { target: { value: "1.2" } });
    fireEvent.keyDown(linkField(), { key: "Enter" });

    expect(screen.getByRole("button", { name: "Working…" })).toBeDisabled();
    expect(screen.getByRole("heading", { name: "Saving the TikTok" })).toBeInTheDocument();
    await advance(0);
    expect(sent[0].options).toMatchObject({ body: { url: "https://www.tiktok.com/@maya/video/1", speed: 1.2 } });
    expect(progressLine()).toHaveTextContent("Waiting in the queue. 1s");
    expect(progressLine()).toHaveTextContent("In progress");

    await advance(1200);
    expect(screen.getByRole("status")).toHaveTextContent("Downloading the video.");
    expect(progressLine()).toHaveTextContent("42%");
    await advance(1200);
    expect(screen.getByRole("status")).toHaveTextContent("Saving the file.");
    expect(progressLine()).toHaveTextContent("100%");
    expect(save).toHaveBeenCalledWith("/api/download/file/j1", "tiktok.mp4");

    await act(async () => finishSave("/home/maya/Downloads/tiktok (1).mp4"));
    expect(screen.getByText("Saved /home/maya/Downloads/tiktok (1).mp4", { selector: ".banner" })).toHaveClass("banner", "ok");
    expect(screen.getByRole("button", { name: "Download" })).toBeEnabled();
    expect(screen.queryByRole("status")).toBeNull();
    expect(session.noteBalance).toHaveBeenLastCalledWith();
  });
});

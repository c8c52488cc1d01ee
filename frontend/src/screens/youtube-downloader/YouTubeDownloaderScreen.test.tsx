// @vitest-environment jsdom
import { fireEvent, render, screen, within } from "@testing-library/react";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { fakeService, inTurn, serve } from "../../test/fakeService";
import { YouTubeDownloaderScreen } from "./YouTubeDownloaderScreen";
import { progressLine } from "../../test/progressLine";

const linkField = () => screen.getByLabelText("YouTube link");
const notice = () => screen.getByLabelText("I accept the legal notice for this download.");
const queueRows = () => within(screen.getByLabelText("Download queue")).getAllByRole("listitem");

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("YouTubeDownloaderScreen", () => {
  it("checks the link, then the notice, before sending anything", () => {
    const sent = serve();
    render(<YouTubeDownloaderScreen session={fakeSession(true)} />);
    expect(screen.getByRole("heading", { name: "YouTube files save locally" })).toBeInTheDocument();
    fireEvent.change(linkField(), { target: { value: "https://www.tiktok.com/@a/video/1" } });
    fireEvent.keyDown(linkField(), { key: "Enter" });
    expect(screen.getByText("Paste a YouTube or youtu.be link.")).toBeInTheDocument();
    fireEvent.change(linkField(), { target: { value: "https://youtu.be/abc" } });
    fireEvent.keyDown(linkField(), { key: "Enter" });
    expect(screen.getByText("Accept the legal notice before downloading.")).toBeInTheDocument();
    expect(sent).toHaveLength(0);
  });

  it("sends the chosen version and quality with the accepted notice and saves the result", async () => {
    const service = fakeService(
      inTurn(
        { status: 200, body: { ok: true, job_id: "a-1" } },
        { status: 200, body: { status: "finished", filename: "clip.mp4" } },
      ),
    );
    const { sent } = service;
    service.saveInto("/home/maya/Downloads");
    const session = fakeSession(true, { costPerVideo: 6 });
    render(<YouTubeDownloaderScreen session={session} />);
    expect(screen.getByText("6 credits")).toBeInTheDocument();
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Original",
      "Modified",
      "720p",
      "1080p",
      "1440p",
      "2160p",
    ]);
    fireEvent.change(linkField(), { target: { value: "https://www.youtube.com/watch?v=abc" } });
    fireEvent.change(screen.getByLabelText("Version"), { target: { value: "modified" } });
    fireEvent.change(screen.getByLabelText("Quality"), { target: { value: "2160" } });
    fireEvent.click(notice());
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(0);

    expect(sent[0].options).toEqual({
      body: { url: "https://www.youtube.com/watch?v=abc", option: "modified", quality: "2160" },
      headers: { "X-Accepted-Terms": "true" },
      timeoutMs: 30000,
    });
    expect(screen.getByText("Saved /home/maya/Downloads/clip.mp4", { selector: ".banner" })).toHaveClass("banner", "ok");
    expect(within(queueRows()[0]).getByText("Saved /home/maya/Downloads/clip.mp4")).toBeInTheDocument();
    // The tick stays for the next download.
    expect(notice()).toBeChecked();
    expect(session.noteBalance).toHaveBeenLastCalledWith();
  });

  it("clears the last outcome when a new download starts", async () => {
    serve(
      { status: 402, body: { error: "Not enough credits." } },
      { status: 200, body: { ok: true, job_id: "a-2" } },
      { status: 200, body: { status: "queued" } },
    );
    render(<YouTubeDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: "youtube.com/watch?v=x" } });
    fireEvent.click(notice());
    fireEvent.keyDown(linkField(), { key: "Enter" });
    await advance(0);
    expect(screen.getByText("Not enough credits.", { selector: ".banner" })).toHaveClass("error");
    fireEvent.keyDown(linkField(), { key: "Enter" });
    await advance(0);
    expect(screen.queryByText("Not enough credits.", { selector: ".banner" })).toBeNull();
    // The queue keeps how the first one ended, beside the second.
    expect(queueRows().map((row) => row.className)).toEqual(["queue-row failed", "queue-row running"]);
    expect(screen.getByRole("heading", { name: "Saving the YouTube video" })).toBeInTheDocument();
    expect(progressLine()).toHaveTextContent("Waiting in the queue. 1s");
  });
});

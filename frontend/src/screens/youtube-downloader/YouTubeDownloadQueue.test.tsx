// @vitest-environment jsdom
import { fireEvent, render, screen, within } from "@testing-library/react";
import { fakeService } from "../../test/fakeService";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { YouTubeDownloaderScreen } from "./YouTubeDownloaderScreen";

const linkField = () => screen.getByLabelText<HTMLInputElement>("YouTube link");
const queueRows = () => within(screen.getByLabelText("Download queue")).getAllByRole("listitem");

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("YouTube download queue", () => {
  it("queues nothing until the notice is accepted, then keeps each row's version and quality", async () => {
    const sent: unknown[] = [];
    const service = fakeService((_body, { method, options }) => {
      if (method === "POST") sent.push(options);
      return method === "POST"
        ? { status: 200, body: { ok: true, job_id: `j${sent.length}` } }
        : { status: 200, body: { status: "finished" } };
    });
    service.saveInto("/dl").mockImplementation(async (path) => `/dl/${path.split("/").pop()}.mp4`);
    render(<YouTubeDownloaderScreen session={fakeSession(true)} />);

    fireEvent.change(linkField(), { target: { value: "https://youtu.be/a https://youtu.be/b" } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    expect(screen.getByText("Accept the legal notice before downloading. 2 links were not queued.")).toBeInTheDocument();
    expect(screen.queryByLabelText("Download queue")).toBeNull();
    expect(linkField().value).toBe("https://youtu.be/a https://youtu.be/b");

    fireEvent.click(screen.getByLabelText("I accept the legal notice for this download."));
    fireEvent.change(screen.getByLabelText("Quality"), { target: { value: "720" } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    // Changed while the first rows wait: only the rows added afterwards take the new choices.
    fireEvent.change(screen.getByLabelText("Version"), { target: { value: "modified" } });
    fireEvent.change(linkField(), { target: { value: "https://www.youtube.com/watch?v=c" } });
    fireEvent.click(screen.getByRole("button", { name: "Add to queue" }));
    expect(queueRows().map((row) => within(row).getByText(/p$/).textContent)).toEqual([
      "Original · 720p",
      "Original · 720p",
      "Modified · 720p",
    ]);

    for (let step = 0; step < 10; step += 1) await advance(10);
    expect(sent).toEqual([
      {
        body: { url: "https://youtu.be/a", option: "original", quality: "720" },
        headers: { "X-Accepted-Terms": "true" },
        timeoutMs: 30000,
      },
      {
        body: { url: "https://youtu.be/b", option: "original", quality: "720" },
        headers: { "X-Accepted-Terms": "true" },
        timeoutMs: 30000,
      },
      {
        body: { url: "https://www.youtube.com/watch?v=c", option: "modified", quality: "720" },
        headers: { "X-Accepted-Terms": "true" },
        timeoutMs: 30000,
      },
    ]);
    expect(queueRows().map((row) => row.textContent)).toEqual(
      ["j1", "j2", "j3"].map((id) => expect.stringContaining(`Saved /dl/${id}.mp4`)),
    );
  });
});

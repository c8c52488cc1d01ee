// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { fakeService } from "../../test/fakeService";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { TikTokDownloaderScreen } from "./TikTokDownloaderScreen";

const linkField = () => screen.getByLabelText<HTMLInputElement>("TikTok link");
const link = (id: string) => `https://www.tiktok.com/@maya/video/${id}`;
const queueRows = () => within(screen.getByLabelText("Download queue")).getAllByRole("listitem");

/** Every start answers with a job that is ready at once; each save waits until `finish` is called. */
function serveReadyJobs() {
  const started: unknown[] = [];
  const service = fakeService((body) => {
    const { url } = body as { url: string };
    started.push(body);
    const id = url.split("/").pop();
    return { status: 200, body: { ok: true, job: { id, status: "ready", downloadPath: `/file/${id}`, filename: `${id}.mp4` } } };
  });
  const saves: { name: string; finish(): void }[] = [];
  service
    .saveInto("/dl")
    .mockImplementation((_path, name) => new Promise((resolve) => saves.push({ name, finish: () => resolve(`/dl/${name}`) })));
  return { started, saves };
}

function pasteLinks(text: string) {
  fireEvent.paste(linkField(), { clipboardData: { getData: () => text } });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("TikTok download queue", () => {
  it("runs pasted links one after another and refuses the one that is no TikTok link", async () => {
    const { started, saves } = serveReadyJobs();
    const session = fakeSession(true);
    render(<TikTokDownloaderScreen session={session} />);
    pasteLinks(`${link("a")}\r\nhttps://youtu.be/nope\n${link("b")}\n\n${link("c")}\n`);
    expect(linkField().value).toBe(`${link("a")} https://youtu.be/nope ${link("b")} ${link("c")}`);
    fireEvent.click(screen.getByRole("button", { name: "Download" }));

    expect(screen.getByText("Paste a full TikTok link, including https://www.tiktok.com/. 1 link was not queued.")).toHaveClass(
      "banner",
      "error",
    );
    expect(linkField().value).toBe("https://youtu.be/nope");
    expect(queueRows().map((row) => row.textContent)).toEqual([
      expect.stringContaining(link("a")),
      expect.stringContaining(`${link("b")}Original videoWaiting`),
      expect.stringContaining(`${link("c")}Original videoWaiting`),
    ]);

    for (const id of ["a", "b", "c"]) {
      await advance(0);
      expect(saves.at(-1)?.name).toBe(`${id}.mp4`);
      // The row shows its stage; the screen's own progress line is the one read out.
      const row = queueRows()[["a", "b", "c"].indexOf(id)];
      expect(within(row).getByRole("progressbar", { name: "Saving the file." })).toBeInTheDocument();
      expect(screen.getByRole("status")).toHaveTextContent("Saving the file.");
      // The screen's own progress line follows the running row.
      expect(screen.getByRole("button", { name: "Working…" })).toBeDisabled();
      await act(async () => saves.at(-1)?.finish());
    }
    expect(started).toEqual(["a", "b", "c"].map((id) => ({ url: link(id), speed: 1 })));
    expect(queueRows().map((row) => row.textContent)).toEqual(
      ["a", "b", "c"].map((id) => expect.stringContaining(`Saved /dl/${id}.mp4`)),
    );
    // Each row was one whole run: the balance re-read after each, the refusal banner left alone.
    expect(vi.mocked(session.noteBalance).mock.calls.filter((call) => call.length === 0)).toHaveLength(3);
    expect(screen.getByText(/1 link was not queued\./)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Download" })).toBeEnabled();

    fireEvent.click(screen.getByRole("button", { name: "Clear finished" }));
    expect(screen.queryByLabelText("Download queue")).toBeNull();
  });

  it("keeps a link already in the field apart from the pasted ones", () => {
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: link("a") } });
    pasteLinks(`${link("b")}\n${link("c")}`);
    expect(linkField().value).toBe(`${link("a")} ${link("b")} ${link("c")}`);
    // A single line pastes as the field pastes it.
    pasteLinks(link("d"));
    expect(linkField().value).toBe(`${link("a")} ${link("b")} ${link("c")}`);
  });

  it("takes more links while a row runs and lets waiting rows be removed", async () => {
    const { started, saves } = serveReadyJobs();
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: `${link("a")} ${link("b")}` } });
    fireEvent.keyDown(linkField(), { key: "Enter" });
    await advance(0);

    // One more link while "a" runs, with the modified copy chosen: it joins the queue with that choice.
    fireEvent.change(screen.getByLabelText("File"), { target: { value: "1.2" } });
    fireEvent.change(linkField(), { target: { value: link("c") } });
    fireEvent.keyDown(linkField(), { key: "Enter" });
    expect(within(queueRows()[2]).getByText("Modified video, 1.2×")).toBeInTheDocument();
    expect(within(queueRows()[0]).queryByRole("button", { name: "Remove" })).toBeNull();
    fireEvent.click(within(queueRows()[1]).getByRole("button", { name: `Remove ${link("b")}` }));
    expect(queueRows()).toHaveLength(2);

    await act(async () => saves[0].finish());
    await advance(0);
    await act(async () => saves[1].finish());
    expect(started).toEqual([
      { url: link("a"), speed: 1 },
      { url: link("c"), speed: 1.2 },
    ]);
  });

  it("runs a single link in its own row of the queue, with the screen's banner as before", async () => {
    const { saves } = serveReadyJobs();
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: ` ${link("a")} ` } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    expect(queueRows().map((row) => row.className)).toEqual(["queue-row running"]);
    expect(queueRows()[0]).toHaveTextContent(`${link("a")}Original video`);
    await advance(0);
    await act(async () => saves[0].finish());
    expect(screen.getByText("Saved /dl/a.mp4", { selector: ".banner" })).toHaveClass("banner", "ok");
    expect(queueRows()[0]).toHaveClass("saved");
    expect(queueRows()[0]).toHaveTextContent("Saved /dl/a.mp4");
    expect(linkField().value).toBe(` ${link("a")} `);
  });

  it("shows a single link's failure in the banner and in its row, which can be tried again", async () => {
    let refuse = true;
    const service = fakeService(() =>
      refuse
        ? { status: 503, body: { error: "The downloader is busy." } }
        : { status: 200, body: { ok: true, job: { id: "a", status: "ready", downloadPath: "/file/a", filename: "a.mp4" } } },
    );
    service.saveInto("/dl");
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: link("a") } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(0);
    expect(screen.getByText("The downloader is busy.", { selector: ".banner" })).toHaveClass("error");
    expect(queueRows()[0]).toHaveTextContent("The downloader is busy.Retry");

    refuse = false;
    fireEvent.click(within(queueRows()[0]).getByRole("button", { name: `Retry ${link("a")}` }));
    await advance(0);
    expect(queueRows()[0]).toHaveTextContent("Saved /dl/a.mp4");
  });

  it("shows a failed row's sentence and goes on with the next", async () => {
    const service = fakeService((body) => {
      const { url } = body as { url: string };
      return url.endsWith("bad")
        ? { status: 402, body: { ok: false, error: "Not enough credits for a download." } }
        : { status: 200, body: { ok: true, job: { id: "g", status: "ready", downloadPath: "/file/g" } } };
    });
    service.saveInto("/dl").mockResolvedValue("/dl/tiktok.mp4");
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: `${link("bad")} ${link("good")}` } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    for (let step = 0; step < 5; step += 1) await advance(10);
    expect(queueRows()[0]).toHaveTextContent("Not enough credits for a download.");
    expect(queueRows()[1]).toHaveTextContent("Saved /dl/tiktok.mp4");
    expect(screen.queryByText("Not enough credits for a download.", { selector: ".banner" })).toBeNull();
  });
});

describe("cancelling and retrying downloads", () => {
  it("cancels the running row's save, then starts the next row", async () => {
    const { started } = serveReadyJobs();
    const service = fakeService(
      (body) => {
        const id = (body as { url: string }).url.split("/").pop();
        started.push(body);
        return {
          status: 200,
          body: { ok: true, job: { id, status: "ready", downloadPath: `/file/${id}`, filename: `${id}.mp4` } },
        };
      },
      { cancel_save: () => null },
    );
    const streaming: ((reason: unknown) => void)[] = [];
    service.saveInto("/dl").mockImplementation(() => new Promise((_resolve, reject) => streaming.push(reject)));
    const session = fakeSession(true);
    render(<TikTokDownloaderScreen session={session} />);
    fireEvent.change(linkField(), { target: { value: `${link("a")} ${link("b")}` } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(0);

    const saveId = service.argsOf("save_download")[0].saveId;
    fireEvent.click(within(queueRows()[0]).getByRole("button", { name: `Cancel ${link("a")}` }));
    expect(service.argsOf("cancel_save")).toEqual([{ saveId }]);
    await act(async () => streaming[0]("The download was cancelled."));
    await advance(0);

    expect(queueRows()[0]).toHaveTextContent("Download cancelled.");
    expect(queueRows()[0]).not.toHaveTextContent("The download was cancelled.");
    expect(document.querySelector(".banner")).toBeNull();
    expect(started.map((body) => (body as { url: string }).url)).toEqual([link("a"), link("b")]);
    expect(within(queueRows()[1]).getByRole("progressbar", { name: "Saving the file." })).toBeInTheDocument();
    expect(vi.mocked(session.noteBalance).mock.calls.filter((call) => call.length === 0)).toHaveLength(1);
  });

  it("stops following a single download's job and says it was cancelled", async () => {
    const service = fakeService(() => ({ status: 200, body: { ok: true, job: { id: "j1", status: "processing" } } }));
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: link("a") } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(2500);
    const asked = service.sent.length;

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await advance(60_000);
    expect(service.sent).toHaveLength(asked);
    expect(screen.getByText("Download cancelled.", { selector: ".results p" })).toBeInTheDocument();
    expect(queueRows()[0]).toHaveTextContent("Download cancelled.");
    expect(document.querySelector(".banner")).toBeNull();
    expect(screen.getByRole("button", { name: "Download" })).toBeEnabled();
    expect(service.argsOf("save_download")).toEqual([]);
  });

  it.each([
    ["removed", "Remove", []],
    ["tried again", "Retry", ["queue-row running"]],
  ])("lets a cancelled row be %s", async (_case, button, after) => {
    fakeService(() => ({ status: 200, body: { ok: true, job: { id: "j1", status: "processing" } } }));
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(linkField(), { target: { value: link("a") } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(0);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await advance(0);
    expect(queueRows().map((row) => row.className)).toEqual(["queue-row cancelled"]);

    fireEvent.click(within(queueRows()[0]).getByRole("button", { name: `${button} ${link("a")}` }));
    await advance(0);
    expect(screen.queryAllByRole("listitem").map((row) => row.className)).toEqual(after);
  });

  it("puts a failed row back in the queue as it was added", async () => {
    let refuse = true;
    const started: unknown[] = [];
    const service = fakeService((body) => {
      started.push(body);
      if (refuse) return { status: 503, body: { error: "The downloader is busy." } };
      const id = (body as { url: string }).url.split("/").pop();
      return {
        status: 200,
        body: { ok: true, job: { id, status: "ready", downloadPath: `/file/${id}`, filename: `${id}.mp4` } },
      };
    });
    service.saveInto("/dl");
    render(<TikTokDownloaderScreen session={fakeSession(true)} />);
    fireEvent.change(screen.getByLabelText("File"), { target: { value: "1.2" } });
    fireEvent.change(linkField(), { target: { value: `${link("a")} ${link("b")}` } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    for (let turn = 0; turn < 4; turn += 1) await advance(10);
    expect(queueRows().map((row) => row.textContent)).toEqual([
      expect.stringContaining("The downloader is busy.Retry"),
      expect.stringContaining("The downloader is busy.Retry"),
    ]);

    refuse = false;
    fireEvent.change(screen.getByLabelText("File"), { target: { value: "1" } });
    fireEvent.click(within(queueRows()[1]).getByRole("button", { name: `Retry ${link("b")}` }));
    await advance(0);
    expect(started.at(-1)).toEqual({ url: link("b"), speed: 1.2 });
    expect(queueRows()[1]).toHaveTextContent(`Saved /dl/b.mp4`);
    expect(within(queueRows()[1]).getByText("Modified video, 1.2×")).toBeInTheDocument();
    expect(queueRows()[0]).toHaveTextContent("The downloader is busy.");
  });
});

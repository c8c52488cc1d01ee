// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { advance } from "../../test/clock";
import { fakeService, heldAnswer, type FakeAnswer } from "../../test/fakeService";
import { fakeSession } from "../../test/fakeSession";
import type { AppSession } from "../../app/session";
import { TikTokDownloaderScreen } from "../tiktok-downloader/TikTokDownloaderScreen";
import { YouTubeDownloaderScreen } from "../youtube-downloader/YouTubeDownloaderScreen";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

interface Case {
  draw(session: AppSession): ReactElement;
  field: string;
  link: string;
  start: FakeAnswer;
  /** The poll that is still in flight at Cancel, and how its answer reads. */
  poll: string;
  late: FakeAnswer;
  ready?(): void;
}

const cases: [string, Case][] = [
  [
    "TikTok Downloader",
    {
      draw: (session) => <TikTokDownloaderScreen session={session} />,
      field: "TikTok link",
      link: "https://www.tiktok.com/@maya/video/1",
      start: { status: 200, body: { ok: true, job: { id: "j1", status: "queued" } } },
      poll: "GET /api/download/speed/j1",
      late: { status: 200, body: { job: { id: "j1", status: "downloading", creditsRemaining: 7 } } },
    },
  ],
  [
    "YouTube Downloader",
    {
      draw: (session) => <YouTubeDownloaderScreen session={session} />,
      field: "YouTube link",
      link: "https://youtu.be/abc",
      start: { status: 200, body: { ok: true, job_id: "a1" } },
      poll: "GET /api/archive/status/a1",
      late: { status: 200, body: { status: "processing", creditsRemaining: 7 } },
      ready: () => fireEvent.click(screen.getByLabelText("I accept the legal notice for this download.")),
    },
  ],
];

describe("a cancelled download", () => {
  it.each(cases)("on %s passes on no credits figure that arrives after its end", async (_screen, run) => {
    const inFlight = heldAnswer<FakeAnswer>();
    fakeService((_body, request) => (`${request.method} ${request.path}` === run.poll ? inFlight.promise : run.start));
    const session = fakeSession(true);
    render(run.draw(session));
    run.ready?.();
    fireEvent.change(screen.getByLabelText(run.field), { target: { value: run.link } });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await advance(1200);

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await advance(0);
    const atEnd = vi.mocked(session.noteBalance).mock.calls.length;
    await act(async () => inFlight.resolve(run.late));
    await advance(0);
    // The run's end re-read the balance; the late figure went nowhere.
    expect(vi.mocked(session.noteBalance).mock.calls.at(atEnd - 1)).toEqual([]);
    expect(vi.mocked(session.noteBalance).mock.calls.slice(atEnd)).toEqual([]);
  });
});

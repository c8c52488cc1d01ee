// Test support: a scripted stand-in for the bridge's service calls. Test files
// mock "../../bridge/backend" with vi.fn()s, and this drives those mocks.
import { requestJson, saveServiceFile } from "../../bridge/backend";
import type { NoteBalance } from "./credits";
import type { DownloadView } from "./downloadView";

export type Reply = { status: number; body: unknown } | { reject: unknown };

export interface SentRequest {
  method: string;
  path: string;
  options: unknown;
  at: number;
}

/** Answers requests in order and notes what was sent and when (on the fake clock). */
export function serve(...replies: Reply[]): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.mocked(requestJson).mockImplementation(async (method, path, options) => {
    sent.push({ method, path, options, at: Date.now() });
    const reply = replies.shift();
    if (!reply) throw new Error(`unexpected request ${method} ${path}`);
    if ("reject" in reply) throw reply.reject;
    return reply as { status: number; body: Record<string, unknown> };
  });
  return sent;
}

/** Every request answers the same, without end. */
export function serveAlways(reply: Reply): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.mocked(requestJson).mockImplementation(async (method, path, options) => {
    sent.push({ method, path, options, at: Date.now() });
    if ("reject" in reply) throw reply.reject;
    return reply as { status: number; body: Record<string, unknown> };
  });
  return sent;
}

/** The saver answers with a path made from the name, or refuses with `refusal`. */
export function saveAs(folder: string, refusal?: unknown) {
  vi.mocked(saveServiceFile).mockImplementation(async (_path, name) => {
    if (refusal !== undefined) throw refusal;
    return `${folder}/${name}`;
  });
  return vi.mocked(saveServiceFile);
}

/** A download view that keeps the latest value of each field. */
export function downloadScreen() {
  const state = {
    stage: "",
    percent: undefined as number | undefined,
    error: "",
    savedPath: "",
    stages: [] as string[],
  };
  const view: DownloadView = {
    setStage: (line) => {
      state.stage = line;
      state.stages.push(line);
    },
    setPercent: (percent) => {
      state.percent = percent;
    },
    setError: (message) => {
      state.error = message;
    },
    setSavedPath: (path) => {
      state.savedPath = path;
    },
  };
  return { state, view };
}

/**
 * Runs one download to its end against the queued service replies, with the saver answering
 * from a Downloads folder; answers what was sent, the saver mock, the view's state and noteBalance.
 */
export async function runDownloadAgainst<R>(
  runDownload: (request: R, view: DownloadView, noteBalance: NoteBalance) => Promise<void>,
  request: R,
  replies: Reply[],
) {
  const sent = serve(...replies);
  const save = saveAs("/home/u/Downloads");
  const { state, view } = downloadScreen();
  const noteBalance = vi.fn();
  const done = runDownload(request, view, noteBalance);
  await vi.runAllTimersAsync();
  await done;
  return { sent, save, state, noteBalance };
}

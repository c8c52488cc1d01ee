// Test support for the download runs: a view that keeps what it was shown, and one whole run.
import type { NoteBalance } from "../screens/work-run/credits";
import type { DownloadView } from "../screens/work-run/downloadView";
import { fakeService, inTurn, type Reply } from "./fakeService";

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
 * Runs one download to its end against the service's replies in turn, with files saved into a
 * Downloads folder; answers what was sent, the saver, the view's state and noteBalance.
 */
export async function runDownloadAgainst<R>(
  runDownload: (request: R, view: DownloadView, noteBalance: NoteBalance) => Promise<void>,
  request: R,
  replies: Reply[],
) {
  const service = fakeService(inTurn(...replies));
  const save = service.saveInto("/home/u/Downloads");
  const { state, view } = downloadScreen();
  const noteBalance = vi.fn();
  const done = runDownload(request, view, noteBalance);
  await vi.runAllTimersAsync();
  await done;
  return { sent: service.sent, save, state, noteBalance };
}

// Test support for the download runs: one whole run against the fake service, and what it showed.
import type { NoteBalance } from "../screens/work-run/credits";
import type { DownloadView } from "../screens/work-run/downloadView";
import { fakeService, inTurn, type Reply, type ServiceRoute } from "./fakeService";

/** A download view that keeps the latest value of each field. */
function downloadScreen() {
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
 * Runs one download to its end against the service's replies in turn (or one route for every
 * request), with files saved into a Downloads folder unless the saver refuses with `saveRefusal`;
 * answers what was sent, the saver, the view's state and noteBalance.
 */
export async function runDownloadAgainst<R>(
  runDownload: (request: R, view: DownloadView, noteBalance: NoteBalance) => Promise<void>,
  request: R,
  answers: Reply[] | ServiceRoute,
  saveRefusal?: unknown,
) {
  const service = fakeService(Array.isArray(answers) ? inTurn(...answers) : answers);
  const save = service.saveInto("/home/u/Downloads", saveRefusal);
  const { state, view } = downloadScreen();
  const noteBalance = vi.fn();
  const done = runDownload(request, view, noteBalance);
  await vi.runAllTimersAsync();
  await done;
  return { sent: service.sent, save, state, noteBalance };
}

import { useNoteSavedFile } from "../../app/savedFiles";
import { useElapsedSeconds } from "../../bridge/hooks";
import { noteBalanceWhile, type NoteBalance } from "./credits";
import type { DownloadView } from "./downloadView";
import { useDownloadQueue } from "./useDownloadQueue";
import { useDownloadView } from "./useDownloadView";
import { useWorkRun } from "./useWorkRun";

/**
 * One download from its checked request to the saved file, shown through `view`. Never throws. An
 * abort of `signal` ends its polling and cancels its save.
 */
export type RunDownload<R> = (request: R, view: DownloadView, noteBalance: NoteBalance, signal?: AbortSignal) => Promise<void>;

/** What a download screen runs on: its stage and banners, its one-run-at-a-time work run and its queue. */
export function useDownloadScreen<R>(noteBalance: NoteBalance, runDownload: RunDownload<R>) {
  const { stage, percent, error, savedPath, view } = useDownloadView();
  const workRun = useWorkRun(noteBalance);
  const elapsed = useElapsedSeconds(workRun.busy);
  const noteSaved = useNoteSavedFile();
  // Every file a run saves, single or queued, joins the session's list of saved files.
  const noting = (runView: DownloadView): DownloadView => ({
    ...runView,
    setSavedPath(path) {
      runView.setSavedPath(path);
      noteSaved(path, true);
    },
  });
  const queue = useDownloadQueue<R>(
    (request, runView, signal) => runDownload(request, noting(runView), noteBalanceWhile(noteBalance, signal), signal),
    workRun,
    view,
  );
  return { stage, percent, error, savedPath, busy: workRun.busy, elapsed, queue };
}

import type { NoteBalance } from "./credits";
import type { DownloadView } from "./downloadView";
import { useDownloadQueue } from "./useDownloadQueue";
import { useDownloadView } from "./useDownloadView";
import { useWorkRun } from "./useWorkRun";

/** One download from its checked request to the saved file, shown through `view`. Never throws. */
export type RunDownload<R> = (request: R, view: DownloadView, noteBalance: NoteBalance) => Promise<void>;

/** What a download screen runs on: its stage and banners, its one-run-at-a-time work run and its queue. */
export function useDownloadScreen<R>(noteBalance: NoteBalance, runDownload: RunDownload<R>) {
  const { stage, percent, error, savedPath, view } = useDownloadView();
  const workRun = useWorkRun(noteBalance);
  const queue = useDownloadQueue<R>((request, runView) => runDownload(request, runView, noteBalance), workRun, view);
  return { stage, percent, error, savedPath, busy: workRun.busy, elapsed: workRun.elapsed, queue };
}

import { useRef, useState } from "react";
import type { DownloadView } from "./downloadView";
import {
  refusalText,
  retried,
  sortLinks,
  updateRow,
  withoutFinished,
  withoutRow,
  type LinkCheck,
  type QueueRow,
} from "./queueRows";
import { splitLinks } from "./linkList";
import { whileRunning, type WorkRun } from "./useWorkRun";

const WaitingInTheQueue = "Waiting in the queue.";
export const DownloadCancelled = "Download cancelled.";

export interface LinkField<R> {
  text: string;
  setText(text: string): void;
  check(link: string): LinkCheck<R>;
  detail: string;
}

/**
 * The download queue of a download screen: every link a run takes is a row, the one started alone
 * included. Rows run one after another, each as one ordinary run of the screen (`work` with the
 * screen's guard, busy flag and credit refresh); a row shows its own stage, outcome and saved file,
 * and the screen's progress line follows the running row.
 */
export function useDownloadQueue<R>(
  work: (request: R, view: DownloadView, signal: AbortSignal) => Promise<void>,
  workRun: WorkRun,
  screenView: DownloadView,
) {
  const [rows, setRows] = useState<QueueRow<R>[]>([]);
  // Whether the download started alone was cancelled, until the next one.
  const [cancelled, setCancelled] = useState(false);
  // The row of the download started alone, the one the screen's banners speak of.
  const singleRow = useRef(0);
  // The drain loop reads the newest rows, including those added while a row runs.
  const current = useRef(rows);
  const nextId = useRef(1);
  const draining = useRef(false);

  const change = (next: QueueRow<R>[]) => {
    current.current = next;
    setRows(next);
  };
  const update = (id: number, part: Partial<QueueRow<R>>) => change(updateRow(current.current, id, part));

  const rowView = (id: number): DownloadView => ({
    setStage(line) {
      update(id, { stage: line });
      screenView.setStage(line);
    },
    setPercent(percent) {
      update(id, { percent });
      screenView.setPercent(percent);
    },
    setError(message) {
      update(id, { error: message, state: "failed" });
    },
    setSavedPath(path) {
      update(id, { savedPath: path, state: "saved" });
    },
  });

  // The download started alone ends as it does without a queue, in the screen's banners, and in its row.
  const singleView = (id: number): DownloadView => {
    const row = rowView(id);
    return {
      ...row,
      setError(message) {
        row.setError(message);
        screenView.setError(message);
      },
      setSavedPath(path) {
        row.setSavedPath(path);
        screenView.setSavedPath(path);
      },
    };
  };

  const newRow = (link: string, request: R, detail: string): QueueRow<R> => ({
    id: nextId.current++,
    link,
    detail,
    request,
    state: "waiting",
    stage: "",
    error: "",
    savedPath: "",
  });

  /** Runs waiting rows until none is left, or until another run of the screen holds the guard. */
  async function drain() {
    if (draining.current) return;
    draining.current = true;
    try {
      for (;;) {
        const row = current.current.find((entry) => entry.state === "waiting");
        if (!row) return;
        const begin = () => {
          update(row.id, { state: "running", stage: WaitingInTheQueue });
          screenView.setStage(WaitingInTheQueue);
          screenView.setPercent(undefined);
        };
        // The run in the way drains the queue when it ends.
        const run = (signal: AbortSignal) => work(row.request, whileRunning(rowView(row.id), signal), signal);
        if (!(await workRun.start(begin, run))) return;
      }
    } finally {
      draining.current = false;
    }
  }

  /**
   * The field as it is as one download, shown as without a queue (the last outcome cleared first,
   * then this one's in the screen's banners), and as a row of the queue from its start.
   */
  async function single(field: LinkField<R>) {
    const checked = field.check(field.text);
    if (!checked.ok) {
      screenView.setError(checked.message);
      return;
    }
    const row = newRow(splitLinks(field.text)[0], checked.request, field.detail);
    const begin = () => {
      screenView.setError("");
      screenView.setSavedPath("");
      screenView.setPercent(undefined);
      screenView.setStage(WaitingInTheQueue);
      setCancelled(false);
      singleRow.current = row.id;
      change([...current.current, { ...row, state: "running", stage: WaitingInTheQueue }]);
    };
    const view = singleView(row.id);
    await workRun.start(begin, (signal) => work(checked.request, whileRunning(view, signal), signal));
  }

  /**
   * Cancels the running download: nothing more of it is shown, its row says so (and the screen, for
   * the one started alone), and the run ends at once, so that the next waiting row starts.
   */
  function cancel() {
    if (!workRun.busy) return;
    const row = current.current.find((entry) => entry.state === "running");
    workRun.cancel();
    screenView.setStage(DownloadCancelled);
    screenView.setPercent(undefined);
    if (!row) return;
    update(row.id, { state: "cancelled", stage: DownloadCancelled, percent: undefined });
    if (row.id === singleRow.current) setCancelled(true);
  }

  /** A failed or cancelled row waits again, as it was added; it runs when its turn comes. */
  function retry(id: number) {
    change(retried(current.current, id));
    void drain();
  }

  /** Queues the links, each with its checked request and the choices it was added with. */
  function add(entries: readonly { link: string; request: R }[], detail: string) {
    change([...current.current, ...entries.map(({ link, request }) => newRow(link, request, detail))]);
    void drain();
  }

  /**
   * What "Download" does with the link field. One link while the screen is idle is a download of
   * its own, in the screen's banners and the queue (then anything queued meanwhile). Several links, or any link while a download
   * runs, are checked one by one: good ones join the queue with `detail`, the others stay in the
   * field and the error banner says why.
   */
  function submit(field: LinkField<R>) {
    const links = splitLinks(field.text);
    if (links.length <= 1 && !workRun.busy) {
      void single(field).then(drain);
      return;
    }
    const { accepted, refused } = sortLinks(links, field.check);
    screenView.setError(refusalText(refused));
    field.setText(refused.map((entry) => entry.link).join(" "));
    if (accepted.length > 0) add(accepted, field.detail);
  }

  return {
    rows,
    cancelled,
    submit,
    cancel,
    retry,
    remove: (id: number) => change(withoutRow(current.current, id)),
    clearFinished: () => change(withoutFinished(current.current)),
  };
}

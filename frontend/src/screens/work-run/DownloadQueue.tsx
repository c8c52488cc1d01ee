import { ProgressLine } from "../../app/components";
import { SavedFileActions } from "../../app/SavedFileActions";
import type { QueueRow } from "./queueRows";
import "./DownloadQueue.css";

interface RowActions {
  onRemove(id: number): void;
  onCancel(): void;
  onRetry(id: number): void;
}

interface DownloadQueueProps extends RowActions {
  rows: readonly QueueRow<unknown>[];
  onClearFinished(): void;
}

function RowOutcome({ row, onRemove, onCancel, onRetry }: { row: QueueRow<unknown> } & RowActions) {
  const remove = (
    <button type="button" className="ghost" aria-label={`Remove ${row.link}`} onClick={() => onRemove(row.id)}>
      Remove
    </button>
  );
  const retry = (
    <button type="button" className="ghost" aria-label={`Retry ${row.link}`} onClick={() => onRetry(row.id)}>
      Retry
    </button>
  );
  switch (row.state) {
    case "waiting":
      return (
        <div className="row">
          <span className="muted">Waiting</span>
          {remove}
        </div>
      );
    case "running":
      // The screen's own progress line above speaks for the running row; this one is only seen.
      return (
        <div className="queue-running">
          <ProgressLine stage={row.stage || "Preparing the file."} percent={row.percent} live={false} />
          <button type="button" className="ghost" aria-label={`Cancel ${row.link}`} onClick={onCancel}>
            Cancel
          </button>
        </div>
      );
    case "saved":
      return (
        <div className="queue-saved">
          <span>Saved {row.savedPath}</span>
          <SavedFileActions path={row.savedPath} />
        </div>
      );
    case "failed":
      return (
        <div className="row">
          <span className="queue-failed grow">{row.error}</span>
          {retry}
        </div>
      );
    case "cancelled":
      return (
        <div className="row">
          <span className="muted grow">{row.stage}</span>
          {retry}
          {remove}
        </div>
      );
  }
}

/** The links queued on a download screen, each with its state; shown once a link is queued. */
export function DownloadQueue({ rows, onClearFinished, ...actions }: DownloadQueueProps) {
  if (rows.length === 0) return null;
  const finished = rows.filter((row) => row.state !== "waiting" && row.state !== "running").length;
  return (
    <div className="panel stack queue" aria-label="Download queue">
      <div className="row">
        <h3 className="grow">Download queue</h3>
        <button type="button" className="ghost" disabled={finished === 0} onClick={onClearFinished}>
          Clear finished
        </button>
      </div>
      <ol className="queue-rows">
        {rows.map((row) => (
          <li key={row.id} className={`queue-row ${row.state}`}>
            <div className="row">
              <span className="queue-link grow" title={row.link}>
                {row.link}
              </span>
              <span className="pill">{row.detail}</span>
            </div>
            <RowOutcome row={row} {...actions} />
          </li>
        ))}
      </ol>
    </div>
  );
}

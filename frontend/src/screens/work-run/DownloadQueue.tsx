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
  switch (row.state) {
    case "waiting":
      return (
        <div className="row">
          <span className="muted">Waiting</span>
          <button type="button" className="ghost" onClick={() => onRemove(row.id)}>
            Remove
          </button>
        </div>
      );
    case "running":
      return (
        <div className="queue-running">
          <ProgressLine label={row.stage || "Preparing the file."} percent={row.percent} />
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
          <button type="button" className="ghost" aria-label={`Retry ${row.link}`} onClick={() => onRetry(row.id)}>
            Retry
          </button>
        </div>
      );
    case "cancelled":
      return <span className="muted">{row.stage}</span>;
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

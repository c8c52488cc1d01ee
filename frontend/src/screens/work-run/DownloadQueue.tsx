import { ProgressLine } from "../../app/components";
import { SavedFileActions } from "../../app/SavedFileActions";
import type { QueueRow } from "./queueRows";
import "./DownloadQueue.css";

interface DownloadQueueProps {
  rows: readonly QueueRow<unknown>[];
  onRemove(id: number): void;
  onClearFinished(): void;
}

function RowOutcome({ row, onRemove }: { row: QueueRow<unknown>; onRemove(id: number): void }) {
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
      return <ProgressLine label={row.stage || "Preparing the file."} percent={row.percent} />;
    case "saved":
      return (
        <div className="queue-saved">
          <span>Saved {row.savedPath}</span>
          <SavedFileActions path={row.savedPath} />
        </div>
      );
    case "failed":
      return <span className="queue-failed">{row.error}</span>;
  }
}

/** The links queued on a download screen, each with its state; shown once a link is queued. */
export function DownloadQueue({ rows, onRemove, onClearFinished }: DownloadQueueProps) {
  if (rows.length === 0) return null;
  const finished = rows.filter((row) => row.state === "saved" || row.state === "failed").length;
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
            <RowOutcome row={row} onRemove={onRemove} />
          </li>
        ))}
      </ol>
    </div>
  );
}

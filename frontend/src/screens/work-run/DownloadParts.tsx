import { Banner, EmptyPanel, OutcomeNote, ProgressLine } from "../../app/components";
import { SavedFileActions } from "../../app/SavedFileActions";

const PreparingTheFile = "Preparing the file.";
const DownloadCancelled = "Download cancelled.";

interface DownloadButtonProps {
  busy: boolean;
  verified: boolean;
  cost: number | undefined;
  onStart(): void;
  /** While a download runs, the field's links can still join the queue. */
  onQueue?(): void;
  /** While a download runs, it can be cancelled. */
  onCancel?(): void;
}

/** "Download" with the price beside it. */
export function DownloadButtonRow({ busy, verified, cost, onStart, onQueue, onCancel }: DownloadButtonProps) {
  return (
    <div className="row">
      <button type="button" className="primary" disabled={busy || !verified} onClick={onStart}>
        {busy ? "Working…" : "Download"}
      </button>
      {busy && onQueue && (
        <button type="button" className="ghost" disabled={!verified} onClick={onQueue}>
          Add to queue
        </button>
      )}
      {cost !== undefined && <span className="pill">{cost} credits</span>}
      {/* Last in the row, so that nothing else moves while it shows. */}
      {busy && onCancel && (
        <button type="button" className="ghost" onClick={onCancel}>
          Cancel
        </button>
      )}
    </div>
  );
}

export function DownloadProgress({ stage, elapsed, percent }: { stage: string; elapsed: number; percent?: number }) {
  return <ProgressLine stage={stage || PreparingTheFile} elapsed={elapsed} percent={percent} />;
}

export interface Notice {
  title: string;
  body: string;
}

interface DownloadResultsProps {
  busy: boolean;
  error: string;
  savedPath: string;
  idle: Notice;
  working: Notice;
  /** The last single download was cancelled. */
  cancelled?: boolean;
}

export function DownloadResults({ busy, error, savedPath, idle, working, cancelled }: DownloadResultsProps) {
  const quiet = !savedPath && !error;
  const notice = busy ? working : idle;
  return (
    <div className="results">
      {cancelled && !busy && <OutcomeNote>{DownloadCancelled}</OutcomeNote>}
      {error && <Banner kind="error">{error}</Banner>}
      {savedPath && (
        <Banner kind="ok">
          Saved {savedPath}
          <SavedFileActions path={savedPath} />
        </Banner>
      )}
      {quiet && <EmptyPanel title={notice.title} body={notice.body} />}
    </div>
  );
}

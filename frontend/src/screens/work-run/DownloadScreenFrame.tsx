import type { ReactNode } from "react";
import { VerifyNotice } from "../../app/components";
import type { AppSession } from "../../app/session";
import type { LinkPlatform } from "../../wording";
import { DownloadButtonRow, DownloadProgress, DownloadResults, type Notice } from "./DownloadParts";
import { DownloadQueue } from "./DownloadQueue";
import { onEnter } from "./enterKey";
import { linkDropHandlers } from "./linkDrop";
import { pasteLinksAsOneLine } from "./linkList";
import type { QueueRow } from "./queueRows";

/** What the frame shows of the screen's runs, as `useDownloadScreen` keeps them. */
interface ShownRuns {
  busy: boolean;
  elapsed: number;
  stage: string;
  percent?: number;
  error: string;
  savedPath: string;
  queue: {
    rows: readonly QueueRow<unknown>[];
    cancelled: boolean;
    remove(id: number): void;
    cancel(): void;
    retry(id: number): void;
    clearFinished(): void;
  };
}

interface DownloadScreenFrameProps {
  session: AppSession;
  /** Whose links the field takes, also when one is dropped on the screen. */
  site: LinkPlatform;
  linkLabel: string;
  placeholder: string;
  link: string;
  setLink(text: string): void;
  onDownload(): void;
  run: ShownRuns;
  idle: Notice;
  working: Notice;
  /** The screen's own choices, between the link field and the Download button. */
  children: ReactNode;
}

/** A download screen around its own choices: the link field, Download, progress, outcome and queue. */
export function DownloadScreenFrame(props: DownloadScreenFrameProps) {
  const { session, link, setLink, onDownload, run } = props;
  const verified = session.user.accountVerified === true;
  return (
    <section className="stack" aria-busy={run.busy} {...linkDropHandlers(props.site, setLink)}>
      <VerifyNotice verified={verified} />
      <div className="panel stack">
        <label>
          {props.linkLabel}
          <input
            aria-label={props.linkLabel}
            value={link}
            placeholder={props.placeholder}
            onChange={(event) => setLink(event.target.value)}
            onKeyDown={onEnter(onDownload)}
            onPaste={pasteLinksAsOneLine(link, setLink)}
          />
        </label>
        {props.children}
        <DownloadButtonRow
          busy={run.busy}
          verified={verified}
          cost={session.credits?.costPerVideo}
          onStart={onDownload}
          onQueue={onDownload}
          onCancel={run.queue.cancel}
        />
        {run.busy && <DownloadProgress stage={run.stage} elapsed={run.elapsed} percent={run.percent} />}
      </div>
      <DownloadResults
        busy={run.busy}
        error={run.error}
        savedPath={run.savedPath}
        idle={props.idle}
        working={props.working}
        cancelled={run.queue.cancelled}
      />
      <DownloadQueue
        rows={run.queue.rows}
        onRemove={run.queue.remove}
        onCancel={run.queue.cancel}
        onRetry={run.queue.retry}
        onClearFinished={run.queue.clearFinished}
      />
    </section>
  );
}

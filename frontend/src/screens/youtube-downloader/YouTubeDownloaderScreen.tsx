import { useState } from "react";
import { VerifyNotice } from "../../app/components";
import type { AppSession } from "../../app/session";
import { DownloadButtonRow, DownloadProgress, DownloadResults } from "../work-run/DownloadParts";
import { DownloadQueue } from "../work-run/DownloadQueue";
import { onEnter } from "../work-run/enterKey";
import { linkDropHandlers } from "../work-run/linkDrop";
import { pasteLinksAsOneLine } from "../work-run/linkList";
import { useDownloadScreen } from "../work-run/useDownloadScreen";
import { YouTubeWebsite } from "../work-run/sites";
import { checkArchive, QualityChoices, runYouTubeDownload, type Quality, type Version } from "./archiveRun";

const Idle = {
  title: "YouTube files save locally",
  body: "Pick original or modified, accept the notice, then the finished file lands in Downloads.",
};
const Working = {
  title: "Saving the YouTube video",
  body: "The bar follows the archive job, then the file is written to Downloads.",
};

export function YouTubeDownloaderScreen({ session }: { session: AppSession }) {
  const [link, setLink] = useState("");
  const [version, setVersion] = useState<Version>("original");
  const [quality, setQuality] = useState<Quality>("1080");
  const [accepted, setAccepted] = useState(false);
  const { stage, percent, error, savedPath, busy, elapsed, queue } = useDownloadScreen(session.noteBalance, runYouTubeDownload);
  const verified = session.user.accountVerified === true;

  function download() {
    queue.submit({
      text: link,
      setText: setLink,
      check: (each) => checkArchive(each, version, quality, accepted),
      detail: `${version === "modified" ? "Modified" : "Original"} · ${quality}p`,
    });
  }

  return (
    <section className="stack" aria-busy={busy} {...linkDropHandlers("youtube", setLink)}>
      <VerifyNotice verified={verified} />
      <div className="panel stack">
        <label>
          YouTube link
          <input
            value={link}
            placeholder={`${YouTubeWebsite}/watch?v=…`}
            onChange={(event) => setLink(event.target.value)}
            onKeyDown={onEnter(download)}
            onPaste={pasteLinksAsOneLine(link, setLink)}
          />
        </label>
        <div className="row">
          <label className="grow">
            Version
            <select value={version} onChange={(event) => setVersion(event.target.value === "modified" ? "modified" : "original")}>
              <option value="original">Original</option>
              <option value="modified">Modified</option>
            </select>
          </label>
          <label className="grow">
            Quality
            <select value={quality} onChange={(event) => setQuality(event.target.value as Quality)}>
              {QualityChoices.map((choice) => (
                <option key={choice} value={choice}>
                  {choice}p
                </option>
              ))}
            </select>
          </label>
        </div>
        <label className="row">
          <input type="checkbox" checked={accepted} onChange={(event) => setAccepted(event.target.checked)} />I accept the legal
          notice for this download.
        </label>
        <DownloadButtonRow
          busy={busy}
          verified={verified}
          cost={session.credits?.costPerVideo}
          onStart={download}
          onQueue={download}
        />
        {busy && <DownloadProgress stage={stage} elapsed={elapsed} percent={percent} />}
      </div>
      <DownloadResults busy={busy} error={error} savedPath={savedPath} idle={Idle} working={Working} />
      <DownloadQueue rows={queue.rows} onRemove={queue.remove} onClearFinished={queue.clearFinished} />
    </section>
  );
}

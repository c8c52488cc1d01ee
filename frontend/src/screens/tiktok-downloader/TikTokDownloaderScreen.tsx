import { useState } from "react";
import { VerifyNotice } from "../../app/components";
import type { AppSession } from "../../app/session";
import { DownloadButtonRow, DownloadProgress, DownloadResults } from "../work-run/DownloadParts";
import { DownloadQueue } from "../work-run/DownloadQueue";
import { onEnter } from "../work-run/enterKey";
import { linkDropHandlers } from "../work-run/linkDrop";
import { pasteLinksAsOneLine } from "../work-run/linkList";
import { useDownloadScreen } from "../work-run/useDownloadScreen";
import { TikTokWebsite } from "../work-run/sites";
import { NotATikTokLink, runTikTokDownload, tiktokRequest, type TikTokSpeed } from "./downloadRun";

const Idle = {
  title: "Downloads go to your Downloads folder",
  body: "The desktop app saves the finished MP4 on this computer instead of streaming it through the website.",
};
const Working = {
  title: "Saving the TikTok",
  body: "The progress line keeps moving while the file is queued, prepared, and written to Downloads.",
};

export function TikTokDownloaderScreen({ session }: { session: AppSession }) {
  const [link, setLink] = useState("");
  const [speed, setSpeed] = useState<TikTokSpeed>(1);
  const { stage, percent, error, savedPath, busy, elapsed, queue } = useDownloadScreen(session.noteBalance, runTikTokDownload);
  const verified = session.user.accountVerified === true;

  function download() {
    queue.submit({
      text: link,
      setText: setLink,
      check: (each) => {
        const request = tiktokRequest(each, speed);
        return request ? { ok: true, request } : { ok: false, message: NotATikTokLink };
      },
      detail: speed === 1 ? "Original video" : "Modified video, 1.2×",
    });
  }

  return (
    <section className="stack" aria-busy={busy} {...linkDropHandlers("tiktok", setLink)}>
      <VerifyNotice verified={verified} />
      <div className="panel stack">
        <label>
          TikTok link
          <input
            value={link}
            placeholder={`${TikTokWebsite}/@name/video/…`}
            onChange={(event) => setLink(event.target.value)}
            onKeyDown={onEnter(download)}
            onPaste={pasteLinksAsOneLine(link, setLink)}
          />
        </label>
        <label>
          File
          <select value={String(speed)} onChange={(event) => setSpeed(event.target.value === "1" ? 1 : 1.2)}>
            <option value="1">Original video</option>
            <option value="1.2">Modified video, 1.2×</option>
          </select>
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

import { useState } from "react";
import type { AppSession } from "../../app/session";
import { DownloadScreenFrame } from "../work-run/DownloadScreenFrame";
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
  const run = useDownloadScreen(session.noteBalance, runTikTokDownload);

  function download() {
    run.queue.submit({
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
    <DownloadScreenFrame
      session={session}
      site="tiktok"
      linkLabel="TikTok link"
      placeholder={`${TikTokWebsite}/@name/video/…`}
      link={link}
      setLink={setLink}
      onDownload={download}
      run={run}
      idle={Idle}
      working={Working}
    >
      <label>
        File
        <select aria-label="File" value={String(speed)} onChange={(event) => setSpeed(event.target.value === "1" ? 1 : 1.2)}>
          <option value="1">Original video</option>
          <option value="1.2">Modified video, 1.2×</option>
        </select>
      </label>
    </DownloadScreenFrame>
  );
}

import { useState } from "react";
import type { AppSession } from "../../app/session";
import { DownloadScreenFrame } from "../work-run/DownloadScreenFrame";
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
  const run = useDownloadScreen(session.noteBalance, runYouTubeDownload);

  function download() {
    run.queue.submit({
      text: link,
      setText: setLink,
      check: (each) => checkArchive(each, version, quality, accepted),
      detail: `${version === "modified" ? "Modified" : "Original"} · ${quality}p`,
    });
  }

  return (
    <DownloadScreenFrame
      session={session}
      site="youtube"
      linkLabel="YouTube link"
      placeholder={`${YouTubeWebsite}/watch?v=…`}
      link={link}
      setLink={setLink}
      onDownload={download}
      run={run}
      idle={Idle}
      working={Working}
    >
      <div className="row">
        <label className="grow">
          Version
          <select
            aria-label="Version"
            value={version}
            onChange={(event) => setVersion(event.target.value === "modified" ? "modified" : "original")}
          >
            <option value="original">Original</option>
            <option value="modified">Modified</option>
          </select>
        </label>
        <label className="grow">
          Quality
          <select aria-label="Quality" value={quality} onChange={(event) => setQuality(event.target.value as Quality)}>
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
    </DownloadScreenFrame>
  );
}

import type { RefObject } from "react";
import { LevelMeter } from "./LevelMeter";

/** The live camera picture with the countdown or the take's clock drawn over it, and the microphone level beside it. */
export function LivePreview({
  liveVideo,
  stream,
  mirrored,
  countdown,
  clock,
}: {
  liveVideo: RefObject<HTMLVideoElement | null>;
  stream: MediaStream | undefined;
  mirrored: boolean;
  countdown: number | undefined;
  clock: string;
}) {
  return (
    <div className="live-row">
      <div className="live-stage">
        {/* Mirroring is drawn by the page only: the recorder reads the camera's own picture. */}
        <video ref={liveVideo} className={mirrored ? "video-box mirrored" : "video-box"} muted playsInline autoPlay />
        {countdown !== undefined && (
          <div className="countdown" role="timer" aria-label="Recording starts in">
            <strong>{countdown}</strong>
            <small>Stop or Esc cancels</small>
          </div>
        )}
        {clock && (
          <div className="take-clock" role="timer" aria-label="Recording time">
            <i aria-hidden="true" />
            {clock}
          </div>
        )}
      </div>
      {stream && <LevelMeter stream={stream} />}
    </div>
  );
}

import { useEffect, useState } from "react";
import { openLevelMeter } from "./recorder/levelMeter";

/** A live bar of the microphone's loudness, so a muted or wrong microphone shows before recording. */
export function LevelMeter({ stream }: { stream: MediaStream }) {
  const [level, setLevel] = useState(0);
  useEffect(() => {
    if (stream.getAudioTracks().length === 0 || typeof AudioContext !== "function") return undefined;
    try {
      return openLevelMeter(stream, setLevel);
    } catch {
      return undefined; // No audio graph on this platform: the bar stays empty.
    }
  }, [stream]);
  return (
    <div
      className="level-meter"
      role="meter"
      aria-label="Microphone level"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={level}
    >
      <i style={{ height: `${level}%` }} />
    </div>
  );
}

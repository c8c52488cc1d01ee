import { useState } from "react";
import { liveValue, type LiveValue } from "../../app/liveValue";

/** The stage line, percent, error and saved file the studio's steps share on screen. */
export interface StudioStatus {
  stage: string;
  /** Changes with every uploaded piece; only the progress line reads it. */
  percent: LiveValue<number | undefined>;
  error: string;
  savedPath: string;
  /** The merge outcome as it was when the file was saved; later steps do not reword it. */
  savedLine: string;
  setStage(line: string): void;
  setError(message: string): void;
  setSaved(path: string, line: string): void;
  /** Clears the last outcome and shows `stage` as a preparation or a merge begins. */
  beginRun(stage: string): void;
}

export function useStudioStatus(): StudioStatus {
  const [stage, setStage] = useState("");
  const [percent] = useState(() => liveValue<number | undefined>(undefined));
  const [error, setError] = useState("");
  const [savedPath, setSavedPath] = useState("");
  const [savedLine, setSavedLine] = useState("");
  const setSaved = (path: string, line: string) => {
    setSavedPath(path);
    setSavedLine(line);
  };
  return {
    stage,
    percent,
    error,
    savedPath,
    savedLine,
    setStage,
    setError,
    setSaved,
    beginRun: (line) => {
      setError("");
      setSaved("", "");
      percent.set(undefined);
      setStage(line);
    },
  };
}

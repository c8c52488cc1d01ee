import { useMemo, useState } from "react";
import type { DownloadView } from "./downloadView";

/** The stage, percent and banners of a download screen, with the view a run writes them through. */
export function useDownloadView() {
  const [stage, setStage] = useState("");
  const [percent, setPercent] = useState<number>();
  const [error, setError] = useState("");
  const [savedPath, setSavedPath] = useState("");
  const view = useMemo<DownloadView>(() => ({ setStage, setPercent, setError, setSavedPath }), []);
  return { stage, percent, error, savedPath, view };
}

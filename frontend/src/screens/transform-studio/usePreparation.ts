import { useState } from "react";
import { linkPlatform } from "../../wording";
import type { WorkRun } from "../work-run/useWorkRun";
import { PreparingLine, prepareSource } from "./prepareSource";
import type { RunView } from "./runView";
import type { StudioStatus } from "./useStudioStatus";

export interface StudioPreparation {
  /** The source link text, exactly as typed. */
  source: string;
  setSource(text: string): void;
  /** The service's job id of the prepared source; empty until one is ready. */
  jobId: string;
  prepare(): Promise<void>;
}

/** Has the service prepare the source video the reaction is merged with. */
export function usePreparation(status: StudioStatus, run: WorkRun, view: RunView): StudioPreparation {
  const [source, setSource] = useState("");
  const [jobId, setJobId] = useState("");

  async function prepare() {
    const link = source.trim();
    const platform = linkPlatform(link);
    if (!platform) {
      status.setError("Paste a TikTok or YouTube link to use as the source video.");
      return;
    }
    await run.start(
      () => status.beginRun(PreparingLine),
      async () => {
        const outcome = await prepareSource(link, platform, view);
        if ("error" in outcome) {
          status.setError(outcome.error);
          status.setStage("");
        } else {
          setJobId(outcome.jobId);
          status.percent.set(100);
          status.setStage("The source video is ready. Record the reaction.");
        }
      },
    );
  }

  return { source, setSource, jobId, prepare };
}

import { useState } from "react";
import { useNoteSavedFile } from "../../app/savedFiles";
import type { WorkRun } from "../work-run/useWorkRun";
import { mergeReaction, SendingLine, type Layout } from "./mergeReaction";
import type { RunView } from "./runView";
import type { StudioStatus } from "./useStudioStatus";

export interface StudioMerge {
  layout: Layout;
  setLayout(layout: Layout): void;
  commentary: string;
  setCommentary(text: string): void;
  /** Merges `reaction` into the prepared source `jobId` and saves the result. */
  merge(jobId: string, reaction: Blob | undefined, recording: boolean): Promise<void>;
}

/** The layout and commentary of the merge, and the merge and save themselves. */
export function useMerge(status: StudioStatus, run: WorkRun, view: RunView): StudioMerge {
  const [layout, setLayout] = useState<Layout>("split");
  const [commentary, setCommentary] = useState("");
  const noteSaved = useNoteSavedFile();

  async function merge(jobId: string, reaction: Blob | undefined, recording: boolean) {
    if (!jobId || !reaction) {
      status.setError("Prepare a source video and record a reaction first.");
      return;
    }
    if (recording) {
      status.setError("Stop the recording before merging.");
      return;
    }
    await run.start(
      () => status.beginRun(SendingLine),
      async () => {
        const outcome = await mergeReaction({ jobId, reaction, layout, commentary: commentary.trim() }, view);
        if ("error" in outcome) {
          status.setError(outcome.error);
          status.setStage("");
        } else {
          status.setSaved(outcome.savedPath, `${outcome.stage} File: ${outcome.savedPath}`);
          noteSaved(outcome.savedPath, true);
          status.setStage(outcome.stage);
        }
      },
    );
  }

  return { layout, setLayout, commentary, setCommentary, merge };
}

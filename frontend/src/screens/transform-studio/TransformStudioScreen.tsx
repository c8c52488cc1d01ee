import type { AppSession } from "../../app/session";
import { useElapsedSeconds } from "../../bridge/hooks";
import { useWorkRun } from "../work-run/useWorkRun";
import { StudioPanels } from "./StudioPanels";
import type { RunView } from "./runView";
import { useCamera } from "./useCamera";
import { useMerge } from "./useMerge";
import { usePreparation } from "./usePreparation";
import { useStudioStatus } from "./useStudioStatus";
import { useTake } from "./useTake";
import "./TransformStudioScreen.css";

export function TransformStudioScreen({ session }: { session: AppSession }) {
  const { noteBalance } = session;
  const status = useStudioStatus();
  const camera = useCamera(status);
  const take = useTake(camera, status);
  const run = useWorkRun(noteBalance);
  // The elapsed counter also runs while a take records.
  const elapsed = useElapsedSeconds(run.busy || take.recording);
  const view: RunView = { setStage: status.setStage, setPercent: status.percent.set, noteBalance };
  const preparation = usePreparation(status, run, view);
  const merge = useMerge(status, run, view);
  const { reaction } = take;

  return (
    <StudioPanels
      state={{
        verified: session.user.accountVerified === true,
        source: preparation.source,
        layout: merge.layout,
        commentary: merge.commentary,
        jobId: preparation.jobId,
        previewUrl: take.previewUrl,
        stage: status.stage,
        percent: status.percent,
        error: status.error,
        savedPath: status.savedPath,
        savedLine: status.savedLine,
        busy: run.busy,
        cameraOn: camera.cameraOn,
        recording: take.recording,
        noCamera: camera.noCamera,
        elapsed,
        hasReaction: reaction !== undefined,
        hasTake: reaction !== undefined && !(reaction instanceof File),
        countdown: take.countdown,
        clock: take.clock,
        stream: camera.stream,
        devices: camera.devices,
        choice: camera.choice,
        mirrored: camera.mirrored,
      }}
      liveVideo={camera.liveVideo}
      actions={{
        setSource: preparation.setSource,
        setLayout: merge.setLayout,
        setCommentary: merge.setCommentary,
        prepare: () => void preparation.prepare(),
        openCamera: () => void camera.open(!take.recording),
        record: take.record,
        stop: take.stop,
        recordAgain: take.recordAgain,
        chooseDevices: (next) => void camera.chooseDevices(next, !take.taking()),
        setMirrored: camera.setMirrored,
        merge: () => void merge.merge(preparation.jobId, reaction, take.recording),
        chooseFile: take.chooseFile,
        dropFiles: (files) => take.dropFiles(files, run.busy),
      }}
    />
  );
}

import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { attachedStream } from "./camera";
import { prepareReactionRecorder, reactionRecorderClass } from "./recorder/chooseRecorder";
import { CountdownSeconds, startCountdown } from "./recorder/countdown";
import { reactionMimeType } from "./recorder/mimeChoice";
import { SizeLimitSentence } from "./recorder/takeLimit";
import { watchTake } from "./recorder/takeWatch";
import type { ReactionRecorder } from "./recorder/types";
import { droppedVideo, NotAVideoSentence } from "./reactionDrop";
import type { StudioCamera } from "./useCamera";
import type { StudioStatus } from "./useStudioStatus";

const EmptyRecordingSentence = "The recording came out empty on this computer. Choose a reaction video instead.";
const RecorderFailedSentence = "Could not start the recording. Choose a reaction video instead.";
// The platform's recorder hands over its pieces this often, so the take's size is known as it grows.
const TakePieceMs = 1000;

export interface StudioTake {
  /** The recorded Blob or the chosen File. */
  reaction: Blob | undefined;
  previewUrl: string;
  recording: boolean;
  /** The figure of the countdown before a take, while it runs. */
  countdown: number | undefined;
  /** Elapsed time and time left while recording; empty otherwise. */
  clock: string;
  /** A take records or counts down: the camera stays as it is and no file is taken. */
  taking(): boolean;
  record(): void;
  stop(): void;
  recordAgain(): void;
  chooseFile(event: ChangeEvent<HTMLInputElement>): void;
  /** `runBusy`: a preparation or a merge runs, so nothing dropped is taken. */
  dropFiles(files: FileList, runBusy: boolean): void;
}

/** The reaction: counting down, recording and its size limit, or a chosen file, with its preview. */
export function useTake(camera: StudioCamera, status: StudioStatus): StudioTake {
  const [reaction, setReaction] = useState<Blob>();
  const [previewUrl, setPreviewUrl] = useState("");
  const [recording, setRecording] = useState(false);
  const [countdown, setCountdown] = useState<number>();
  const [clock, setClock] = useState("");
  const recorder = useRef<ReactionRecorder>(undefined);
  const chunks = useRef<Blob[]>([]);
  const preview = useRef("");
  const cancelCountdown = useRef<() => void>(undefined);
  const endWatch = useRef<() => void>(undefined);
  const stoppedAtLimit = useRef(false);
  const { liveVideo, present } = camera;

  useEffect(
    () => () => {
      cancelCountdown.current?.();
      endWatch.current?.();
      if (recorder.current?.state === "recording") recorder.current.stop();
      if (preview.current) URL.revokeObjectURL(preview.current);
      preview.current = "";
    },
    [],
  );

  function showReaction(next: Blob) {
    if (preview.current) URL.revokeObjectURL(preview.current);
    preview.current = URL.createObjectURL(next);
    setPreviewUrl(preview.current);
    setReaction(next);
  }

  function finishRecording(active: ReactionRecorder) {
    endWatch.current?.();
    if (!present.current) return;
    const recorded = new Blob(chunks.current, { type: active.mimeType || "video/webm" });
    chunks.current = [];
    setRecording(false);
    setClock("");
    status.percent.set(undefined);
    if (recorded.size === 0) {
      // Never offer a merge of nothing; a chosen file is the way out.
      status.setError(EmptyRecordingSentence);
      status.setStage("");
      return;
    }
    showReaction(recorded);
    status.setStage(stoppedAtLimit.current ? SizeLimitSentence : "Reaction recorded. Merge when it looks right.");
  }

  /** Counts down over the live picture, then records; Stop or Escape meanwhile records nothing. */
  function record() {
    if (recording || cancelCountdown.current) return;
    if (!attachedStream(liveVideo.current)) {
      status.setError("Open the camera before recording.");
      return;
    }
    status.setError("");
    prepareReactionRecorder();
    cancelCountdown.current = startCountdown(CountdownSeconds, setCountdown, () => {
      cancelCountdown.current = undefined;
      setCountdown(undefined);
      beginRecording();
    });
  }

  function beginRecording() {
    const video = liveVideo.current;
    const stream = attachedStream(video);
    if (!video || !stream) {
      status.setError("Open the camera before recording.");
      return;
    }
    chunks.current = [];
    const Recorder = reactionRecorderClass(video);
    let active: ReactionRecorder;
    try {
      if (!Recorder) throw new Error("No recorder on this platform.");
      const mimeType = reactionMimeType(Recorder);
      active = new Recorder(stream, mimeType ? { mimeType } : undefined);
      let pieceBytes = 0;
      active.addEventListener("dataavailable", (event) => {
        const data = (event as BlobEvent).data;
        if (data && data.size > 0) chunks.current.push(data);
        pieceBytes += data?.size ?? 0;
      });
      active.addEventListener("stop", () => finishRecording(active));
      active.start(TakePieceMs);
      const taken = active;
      stoppedAtLimit.current = false;
      endWatch.current = watchTake(
        () => pieceBytes + (taken.state === "recording" ? (taken.recordedBytes ?? 0) : 0),
        setClock,
        () => {
          stoppedAtLimit.current = true;
          stop();
        },
      );
    } catch {
      status.setError(RecorderFailedSentence);
      return;
    }
    recorder.current = active;
    setRecording(true);
    status.setError("");
    status.setStage("Recording the reaction.");
  }

  function stop() {
    if (cancelCountdown.current) {
      cancelCountdown.current();
      cancelCountdown.current = undefined;
      setCountdown(undefined);
      return;
    }
    endWatch.current?.();
    if (recorder.current?.state === "recording") recorder.current.stop();
    else setRecording(false);
  }

  /** Drops the take and its preview, then counts down to the next one with the camera still on. */
  function recordAgain() {
    if (preview.current) URL.revokeObjectURL(preview.current);
    preview.current = "";
    setPreviewUrl("");
    setReaction(undefined);
    status.setStage("");
    record();
  }

  useEffect(() => {
    if (countdown === undefined) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") stop();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  });

  function takeReactionFile(file: File) {
    showReaction(file);
    status.setError("");
    status.setStage("Reaction video ready. Merge when it looks right.");
  }

  const taking = () => recording || cancelCountdown.current !== undefined;

  return {
    reaction,
    previewUrl,
    recording,
    countdown,
    clock,
    taking,
    record,
    stop,
    recordAgain,
    chooseFile: (event) => {
      const file = event.target.files?.[0];
      if (file) takeReactionFile(file);
    },
    // A file dropped on the screen is taken exactly as one picked, and only when picking is possible.
    dropFiles: (files, runBusy) => {
      if (runBusy || taking() || files.length === 0) return;
      const file = droppedVideo(files);
      if (file) takeReactionFile(file);
      else status.setError(NotAVideoSentence);
    },
  };
}

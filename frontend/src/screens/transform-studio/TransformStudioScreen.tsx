import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { liveValue } from "../../app/liveValue";
import type { AppSession } from "../../app/session";
import { linkPlatform } from "../../wording";
import { useWorkRun } from "../work-run/useWorkRun";
import { StudioPanels } from "./StudioPanels";
import type { DeviceLists } from "./DevicePickers";
import {
  AnyDevice,
  attachedStream,
  cameraFailure,
  inputDevices,
  missingCamera,
  openCamera,
  releaseCamera,
  type DeviceChoice,
} from "./camera";
import { mergeReaction, SendingLine, type Layout } from "./mergeReaction";
import { PreparingLine, prepareSource } from "./prepareSource";
import { prepareReactionRecorder, reactionRecorderClass } from "./recorder/chooseRecorder";
import { CountdownSeconds, startCountdown } from "./recorder/countdown";
import { droppedVideo, NotAVideoSentence } from "./reactionDrop";
import { reactionMimeType } from "./recorder/mimeChoice";
import { SizeLimitSentence } from "./recorder/takeLimit";
import { watchTake } from "./recorder/takeWatch";
import type { ReactionRecorder } from "./recorder/types";
import type { RunView } from "./runView";

export const EmptyRecordingSentence = "The recording came out empty on this computer. Choose a reaction video instead.";
const RecorderFailedSentence = "Could not start the recording. Choose a reaction video instead.";
// The platform's recorder hands over its pieces this often, so the take's size is known as it grows.
const TakePieceMs = 1000;

export function TransformStudioScreen({ session }: { session: AppSession }) {
  const verified = session.user.accountVerified === true;
  const [source, setSource] = useState("");
  const [layout, setLayout] = useState<Layout>("split");
  const [commentary, setCommentary] = useState("");
  const [jobId, setJobId] = useState("");
  const [reaction, setReaction] = useState<Blob>();
  const [previewUrl, setPreviewUrl] = useState("");
  const [stage, setStage] = useState("");
  // Changes with every uploaded piece; only the progress line reads it.
  const [percent] = useState(() => liveValue<number | undefined>(undefined));
  const [error, setError] = useState("");
  const [savedPath, setSavedPath] = useState("");
  // The merge outcome as it was when the file was saved; later steps do not reword it.
  const [savedLine, setSavedLine] = useState("");
  const [cameraOn, setCameraOn] = useState(false);
  const [recording, setRecording] = useState(false);
  const [noCamera, setNoCamera] = useState(false);
  const [countdown, setCountdown] = useState<number>();
  const [clock, setClock] = useState("");
  const [stream, setStream] = useState<MediaStream>();
  const [devices, setDevices] = useState<DeviceLists>({ cameras: [], microphones: [] });
  const [choice, setChoice] = useState<DeviceChoice>(AnyDevice);
  const [mirrored, setMirrored] = useState(true);

  const liveVideo = useRef<HTMLVideoElement>(null);
  const recorder = useRef<ReactionRecorder>(undefined);
  const chunks = useRef<Blob[]>([]);
  const preview = useRef("");
  const present = useRef(true);
  const cancelCountdown = useRef<() => void>(undefined);
  const endWatch = useRef<() => void>(undefined);
  const stoppedAtLimit = useRef(false);
  const { noteBalance } = session;
  const { busy, elapsed, start } = useWorkRun(noteBalance, recording);
  const view: RunView = { setStage, setPercent: percent.set, noteBalance };

  /** Clears the last outcome and shows `stage` as a preparation or a merge begins. */
  function beginRun(stage: string) {
    setError("");
    setSavedPath("");
    setSavedLine("");
    percent.set(undefined);
    setStage(stage);
  }

  useEffect(() => {
    present.current = true;
    if (typeof navigator.mediaDevices?.enumerateDevices === "function") {
      missingCamera().then(
        (sentence) => {
          if (sentence && present.current) setNoCamera(true);
        },
        () => undefined,
      );
    }
    const video = liveVideo.current;
    return () => {
      present.current = false;
      cancelCountdown.current?.();
      endWatch.current?.();
      releaseCamera(video);
      if (recorder.current?.state === "recording") recorder.current.stop();
      if (preview.current) URL.revokeObjectURL(preview.current);
      preview.current = "";
    };
  }, []);

  function showReaction(next: Blob) {
    if (preview.current) URL.revokeObjectURL(preview.current);
    preview.current = URL.createObjectURL(next);
    setPreviewUrl(preview.current);
    setReaction(next);
  }

  async function prepare() {
    const link = source.trim();
    const platform = linkPlatform(link);
    if (!platform) {
      setError("Paste a TikTok or YouTube link to use as the source video.");
      return;
    }
    await start(
      () => beginRun(PreparingLine),
      async () => {
        const outcome = await prepareSource(link, platform, view);
        if ("error" in outcome) {
          setError(outcome.error);
          setStage("");
        } else {
          setJobId(outcome.jobId);
          percent.set(100);
          setStage("The source video is ready. Record the reaction.");
        }
      },
    );
  }

  async function openCameraAndMic() {
    const video = liveVideo.current;
    if (cameraOn || recording || noCamera || !video) return;
    setError("");
    try {
      const missing = await missingCamera();
      if (missing) {
        setNoCamera(true);
        setError(missing);
        return;
      }
      const opened = await openCamera(video, choice);
      if (!present.current) {
        releaseCamera(video);
        return;
      }
      setCameraOn(true);
      setStream(opened);
      inputDevices().then(setDevices, () => undefined);
    } catch (failure) {
      await showCameraFailure(failure);
    }
  }

  async function showCameraFailure(failure: unknown) {
    const { sentence, noCamera: gone } = await cameraFailure(failure);
    if (gone) setNoCamera(true);
    setError(sentence);
  }

  function finishRecording(active: ReactionRecorder) {
    endWatch.current?.();
    if (!present.current) return;
    const recorded = new Blob(chunks.current, { type: active.mimeType || "video/webm" });
    chunks.current = [];
    setRecording(false);
    setClock("");
    percent.set(undefined);
    if (recorded.size === 0) {
      // Never offer a merge of nothing; a chosen file is the way out.
      setError(EmptyRecordingSentence);
      setStage("");
      return;
    }
    showReaction(recorded);
    setStage(stoppedAtLimit.current ? SizeLimitSentence : "Reaction recorded. Merge when it looks right.");
  }

  /** Counts down over the live picture, then records; Stop or Escape meanwhile records nothing. */
  function record() {
    if (recording || cancelCountdown.current) return;
    if (!attachedStream(liveVideo.current)) {
      setError("Open the camera before recording.");
      return;
    }
    setError("");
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
      setError("Open the camera before recording.");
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
      setError(RecorderFailedSentence);
      return;
    }
    recorder.current = active;
    setRecording(true);
    setError("");
    setStage("Recording the reaction.");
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
    setStage("");
    record();
  }

  /** A new choice takes effect at once when the camera is on and idle; otherwise at the next open. */
  async function chooseDevices(next: DeviceChoice) {
    setChoice(next);
    const video = liveVideo.current;
    if (!video || !cameraOn || recording || cancelCountdown.current) return;
    releaseCamera(video);
    setStream(undefined);
    try {
      const opened = await openCamera(video, next);
      if (present.current) setStream(opened);
      else releaseCamera(video);
    } catch (failure) {
      setCameraOn(false);
      await showCameraFailure(failure);
    }
  }

  function chooseFile(event: ChangeEvent<HTMLInputElement>) {
    const file = event.target.files?.[0];
    if (file) takeReactionFile(file);
  }

  // A file dropped on the screen is taken exactly as one picked, and only when picking is possible.
  function dropFiles(files: FileList) {
    if (busy || recording || cancelCountdown.current || files.length === 0) return;
    const file = droppedVideo(files);
    if (file) takeReactionFile(file);
    else setError(NotAVideoSentence);
  }

  function takeReactionFile(file: File) {
    showReaction(file);
    setError("");
    setStage("Reaction video ready. Merge when it looks right.");
  }

  useEffect(() => {
    if (countdown === undefined) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") stop();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  });

  async function merge() {
    if (!jobId || !reaction) {
      setError("Prepare a source video and record a reaction first.");
      return;
    }
    if (recording) {
      setError("Stop the recording before merging.");
      return;
    }
    await start(
      () => beginRun(SendingLine),
      async () => {
        const outcome = await mergeReaction({ jobId, reaction, layout, commentary: commentary.trim() }, view);
        if ("error" in outcome) {
          setError(outcome.error);
          setStage("");
        } else {
          setSavedPath(outcome.savedPath);
          setSavedLine(`${outcome.stage} File: ${outcome.savedPath}`);
          setStage(outcome.stage);
        }
      },
    );
  }

  return (
    <StudioPanels
      state={{
        verified,
        source,
        layout,
        commentary,
        jobId,
        previewUrl,
        stage,
        percent,
        error,
        savedPath,
        savedLine,
        busy,
        cameraOn,
        recording,
        noCamera,
        elapsed,
        hasReaction: reaction !== undefined,
        hasTake: reaction !== undefined && !(reaction instanceof File),
        countdown,
        clock,
        stream,
        devices,
        choice,
        mirrored,
      }}
      liveVideo={liveVideo}
      actions={{
        setSource,
        setLayout,
        setCommentary,
        prepare: () => void prepare(),
        openCamera: () => void openCameraAndMic(),
        record,
        stop,
        recordAgain,
        chooseDevices: (next) => void chooseDevices(next),
        setMirrored,
        merge: () => void merge(),
        chooseFile,
        dropFiles,
      }}
    />
  );
}

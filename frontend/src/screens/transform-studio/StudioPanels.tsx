import { useEffect, useRef, type ChangeEvent, type RefObject } from "react";
import { Banner, EmptyPanel, OutcomeNote, ProgressLine, VerifyNotice } from "../../app/components";
import { useLiveValue, type LiveValue } from "../../app/liveValue";
import { SavedFileActions } from "../../app/SavedFileActions";
import type { DeviceChoice } from "./camera";
import { DevicePickers, type DeviceLists } from "./DevicePickers";
import { LivePreview } from "./LivePreview";
import type { Layout } from "./mergeReaction";

export const CommentaryLimit = 500;

export interface StudioState {
  verified: boolean;
  source: string;
  layout: Layout;
  commentary: string;
  jobId: string;
  previewUrl: string;
  stage: string;
  /** The figure of the step that runs; read by the progress line alone. */
  percent: LiveValue<number | undefined>;
  error: string;
  savedPath: string;
  savedLine: string; // the outcome sentence as it was when the file was saved
  busy: boolean;
  cameraOn: boolean;
  recording: boolean;
  noCamera: boolean;
  elapsed: number;
  hasReaction: boolean;
  /** The reaction is a recording (not a chosen file), so it can be recorded again. */
  hasTake: boolean;
  /** The figure of the countdown before a take, while it runs. */
  countdown: number | undefined;
  /** Elapsed time and time left while recording; empty otherwise. */
  clock: string;
  stream: MediaStream | undefined;
  devices: DeviceLists;
  choice: DeviceChoice;
  mirrored: boolean;
}

export interface StudioActions {
  setSource(text: string): void;
  setLayout(layout: Layout): void;
  setCommentary(text: string): void;
  prepare(): void;
  openCamera(): void;
  record(): void;
  stop(): void;
  recordAgain(): void;
  chooseDevices(choice: DeviceChoice): void;
  setMirrored(mirrored: boolean): void;
  merge(): void;
  chooseFile(event: ChangeEvent<HTMLInputElement>): void;
  dropFiles(files: FileList): void;
}

function cameraLabel(state: StudioState): string {
  if (state.noCamera) return "No camera on this computer";
  return state.cameraOn ? "Camera on" : "Open camera and mic";
}

/** The progress line, re-rendered alone while the figure moves; a recording shows no figure. */
function StudioProgress({
  stage,
  elapsed,
  percent,
  figure,
}: {
  stage: string;
  elapsed: number;
  percent: LiveValue<number | undefined>;
  figure: boolean;
}) {
  const value = useLiveValue(percent);
  return <ProgressLine stage={stage} elapsed={elapsed} percent={figure ? value : undefined} />;
}

/** The studio's markup; every decision about what runs lives in the screen. */
export function StudioPanels({
  state,
  actions,
  liveVideo,
}: {
  state: StudioState;
  actions: StudioActions;
  liveVideo: RefObject<HTMLVideoElement | null>;
}) {
  const { busy, recording } = state;
  const counting = state.countdown !== undefined;
  const working = busy || recording;
  const controls = useRef<HTMLDivElement>(null);
  const saved = useRef<HTMLDivElement>(null);
  // The buttons and the status line stay in sight when a step starts, and the saved file when it lands.
  useEffect(() => {
    if (working) controls.current?.scrollIntoView?.({ block: "nearest" });
  }, [working]);
  useEffect(() => {
    if (state.savedPath) saved.current?.scrollIntoView?.({ block: "nearest" });
  }, [state.savedPath]);
  return (
    <section
      className="stack"
      aria-busy={busy}
      onDragOver={(event) => event.preventDefault()}
      onDrop={(event) => {
        event.preventDefault();
        actions.dropFiles(event.dataTransfer.files);
      }}
    >
      <VerifyNotice verified={state.verified} />
      <div className="panel stack">
        <label>
          Source video
          <input
            aria-label="Source video"
            value={state.source}
            placeholder="TikTok or YouTube link"
            onChange={(event) => actions.setSource(event.target.value)}
          />
        </label>
        <div className="row">
          <button type="button" className="primary" disabled={busy || !state.verified} onClick={actions.prepare}>
            Prepare source
          </button>
          {state.jobId && <span className="pill">Ready {state.jobId.slice(0, 8)}</span>}
        </div>
        <div className="row">
          <label className="grow">
            Layout
            <select
              aria-label="Layout"
              value={state.layout}
              onChange={(event) => actions.setLayout(event.target.value === "pip" ? "pip" : "split")}
            >
              <option value="split">Split screen</option>
              <option value="pip">Picture in picture</option>
            </select>
          </label>
        </div>
        <label>
          Commentary, optional
          <textarea
            aria-label="Commentary, optional"
            value={state.commentary}
            maxLength={CommentaryLimit}
            placeholder="A short line burned into the merge, if you want one."
            onChange={(event) => actions.setCommentary(event.target.value.slice(0, CommentaryLimit))}
          />
        </label>
      </div>

      <div className="panel studio-desk">
        <div className="stack">
          <LivePreview
            liveVideo={liveVideo}
            stream={state.stream}
            mirrored={state.mirrored}
            countdown={state.countdown}
            clock={recording ? state.clock : ""}
          />
          {state.previewUrl && (
            <video className="video-box" src={state.previewUrl} controls playsInline aria-label="Reaction preview" />
          )}
        </div>
        <div className="stack studio-controls" ref={controls}>
          <div className="row">
            <button
              type="button"
              className="ghost"
              disabled={busy || state.cameraOn || recording || state.noCamera}
              onClick={actions.openCamera}
            >
              {cameraLabel(state)}
            </button>
            <button
              type="button"
              className="primary"
              disabled={!state.cameraOn || busy || recording || counting}
              onClick={actions.record}
            >
              {recording ? "Recording…" : "Record reaction"}
            </button>
            <button type="button" className="ghost" disabled={!recording && !counting} onClick={actions.stop}>
              Stop
            </button>
            <button
              type="button"
              className="primary"
              disabled={!state.verified || busy || recording || counting || !state.jobId || !state.hasReaction}
              onClick={actions.merge}
            >
              Merge and save
            </button>
            {state.hasTake && state.cameraOn && !recording && !counting && (
              <button type="button" className="ghost" disabled={busy} onClick={actions.recordAgain}>
                Record again
              </button>
            )}
          </div>
          {(state.cameraOn || state.devices.cameras.length > 0) && (
            <DevicePickers
              devices={state.devices}
              choice={state.choice}
              disabled={recording || counting}
              mirrored={state.mirrored}
              onChoose={actions.chooseDevices}
              onMirror={actions.setMirrored}
            />
          )}
          <label>
            Or choose a reaction video
            <input
              aria-label="Or choose a reaction video"
              type="file"
              accept="video/webm,video/mp4,video/*"
              disabled={working || counting}
              onChange={actions.chooseFile}
            />
          </label>
          {working && (
            <StudioProgress
              stage={state.stage || "Working on the reaction."}
              elapsed={state.elapsed}
              percent={state.percent}
              figure={busy}
            />
          )}
          {!working && state.stage && <OutcomeNote>{state.stage}</OutcomeNote>}
        </div>
      </div>

      <div className="results" ref={saved}>
        {state.error && <Banner kind="error">{state.error}</Banner>}
        {state.savedPath && (
          <Banner kind="ok">
            {state.savedLine}
            <SavedFileActions path={state.savedPath} />
          </Banner>
        )}
        {!state.jobId && !state.error && !busy && (
          <EmptyPanel
            title="Reaction desk"
            body="Prepare a source video, record yourself on this computer, then merge split-screen or picture-in-picture. The finished MP4 saves into Downloads."
          />
        )}
      </div>
    </section>
  );
}

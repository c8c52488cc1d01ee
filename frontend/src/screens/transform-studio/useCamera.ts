import { useEffect, useRef, useState, type RefObject } from "react";
import type { DeviceLists } from "./DevicePickers";
import { AnyDevice, cameraFailure, inputDevices, missingCamera, openCamera, releaseCamera, type DeviceChoice } from "./camera";
import type { StudioStatus } from "./useStudioStatus";

export interface StudioCamera {
  liveVideo: RefObject<HTMLVideoElement | null>;
  /** False once the screen is gone, so late answers change nothing. */
  present: RefObject<boolean>;
  cameraOn: boolean;
  /** Once set, it stays set for the life of the screen. */
  noCamera: boolean;
  stream: MediaStream | undefined;
  devices: DeviceLists;
  choice: DeviceChoice;
  mirrored: boolean;
  setMirrored(mirrored: boolean): void;
  /** `idle` is false while a take records: the camera is already open then. */
  open(idle: boolean): Promise<void>;
  /** `idle` is false while a take records or counts down: the new choice then waits for the next open. */
  chooseDevices(next: DeviceChoice, idle: boolean): Promise<void>;
}

/** The live picture: opening the camera and microphone, the device choice and its failures. */
export function useCamera(status: StudioStatus): StudioCamera {
  const [cameraOn, setCameraOn] = useState(false);
  const [noCamera, setNoCamera] = useState(false);
  const [stream, setStream] = useState<MediaStream>();
  const [devices, setDevices] = useState<DeviceLists>({ cameras: [], microphones: [] });
  const [choice, setChoice] = useState<DeviceChoice>(AnyDevice);
  const [mirrored, setMirrored] = useState(true);
  const liveVideo = useRef<HTMLVideoElement>(null);
  const present = useRef(true);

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
      releaseCamera(video);
    };
  }, []);

  async function showCameraFailure(failure: unknown) {
    const { sentence, noCamera: gone } = await cameraFailure(failure);
    if (gone) setNoCamera(true);
    status.setError(sentence);
  }

  async function open(idle: boolean) {
    const video = liveVideo.current;
    if (cameraOn || !idle || noCamera || !video) return;
    status.setError("");
    try {
      const missing = await missingCamera();
      if (missing) {
        setNoCamera(true);
        status.setError(missing);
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

  /** A new choice takes effect at once when the camera is on and idle; otherwise at the next open. */
  async function chooseDevices(next: DeviceChoice, idle: boolean) {
    setChoice(next);
    const video = liveVideo.current;
    if (!video || !cameraOn || !idle) return;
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

  return { liveVideo, present, cameraOn, noCamera, stream, devices, choice, mirrored, setMirrored, open, chooseDevices };
}

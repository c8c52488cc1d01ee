import { cameraProblem } from "../../wording";

export const AllowCameraSentence = "Allow the camera and microphone, then try again.";

/** The kinds of the media devices (labels are hidden before permission, kinds are not). */
export async function deviceKinds(): Promise<string[]> {
  const devices = await navigator.mediaDevices.enumerateDevices();
  return devices.map((device) => device.kind);
}

/** The no-camera sentence when the devices show there is no camera; otherwise undefined. */
export async function missingCamera(): Promise<string | undefined> {
  return cameraProblem("", await deviceKinds());
}

/** The camera and microphone to open: a device id, or empty for any. */
export interface DeviceChoice {
  camera: string;
  microphone: string;
}

export const AnyDevice: DeviceChoice = { camera: "", microphone: "" };

export interface InputDevice {
  id: string;
  label: string;
}

function deviceConstraint(id: string): boolean | MediaTrackConstraints {
  return id ? { deviceId: { exact: id } } : true;
}

/**
 * Attaches the camera and microphone to `video` and waits until it plays. A
 * stream that cannot be played is released again so that the camera light
 * goes off.
 */
export async function openCamera(video: HTMLVideoElement, choice: DeviceChoice = AnyDevice): Promise<MediaStream> {
  const stream = await navigator.mediaDevices.getUserMedia({
    video: deviceConstraint(choice.camera),
    audio: deviceConstraint(choice.microphone),
  });
  try {
    video.srcObject = stream;
    await video.play();
    return stream;
  } catch (error) {
    video.srcObject = null;
    stream.getTracks().forEach((track) => track.stop());
    throw error;
  }
}

/** The cameras and microphones by name; names are only known once access was allowed. */
export async function inputDevices(): Promise<{ cameras: InputDevice[]; microphones: InputDevice[] }> {
  const devices = await navigator.mediaDevices.enumerateDevices();
  const ofKind = (kind: MediaDeviceKind, noun: string) =>
    devices
      .filter((device) => device.kind === kind && device.deviceId)
      .map((device, index) => ({ id: device.deviceId, label: device.label || `${noun} ${index + 1}` }));
  return { cameras: ofKind("videoinput", "Camera"), microphones: ofKind("audioinput", "Microphone") };
}

/** The stream shown in `video`, when one is attached. */
export function attachedStream(video: HTMLVideoElement | null): MediaStream | undefined {
  const source = video?.srcObject;
  return typeof MediaStream !== "undefined" && source instanceof MediaStream ? source : undefined;
}

export function releaseCamera(video: HTMLVideoElement | null): void {
  attachedStream(video)
    ?.getTracks()
    .forEach((track) => track.stop());
}

/**
 * What to tell the user after opening the camera failed: the no-camera sentence
 * (which also turns the camera button off for good) or the ask to allow access.
 */
export async function cameraFailure(error: unknown): Promise<{ sentence: string; noCamera: boolean }> {
  const name = error instanceof DOMException ? error.name : "";
  let kinds: string[] = [];
  try {
    kinds = await deviceKinds();
  } catch {
    // An unreadable device list counts as no devices at all.
  }
  const missing = cameraProblem(name, kinds);
  return missing ? { sentence: missing, noCamera: true } : { sentence: AllowCameraSentence, noCamera: false };
}

import { vi } from "vitest";

/** Stand-ins for the page's camera, microphone and recorder, enough for the studio screen. */

export class FakeTrack {
  stopped = false;
  constructor(readonly kind: "video" | "audio") {}
  stop() {
    this.stopped = true;
  }
  getSettings() {
    return {};
  }
}

export class FakeMediaStream {
  readonly tracks = [new FakeTrack("video"), new FakeTrack("audio")];
  getTracks() {
    return this.tracks;
  }
  getAudioTracks() {
    return this.tracks.filter((track) => track.kind === "audio");
  }
}

/** A recorder that records `FakeRecorder.output` and reports `FakeRecorder.reportedType`. */
export class FakeRecorder extends EventTarget {
  static supported: string[] = ["video/webm;codecs=vp9,opus", "video/webm"];
  static output: BlobPart[] = ["recorded bytes"];
  static reportedType: string | undefined;
  /** Bytes so far, like our own recorder reports while it holds the take. */
  static recordedBytes: number | undefined;
  static made: FakeRecorder[] = [];

  static isTypeSupported(type: string) {
    return FakeRecorder.supported.includes(type);
  }

  state: RecordingState = "inactive";
  readonly mimeType: string;
  timeslice: number | undefined;

  constructor(
    readonly stream: MediaStream,
    readonly options?: { mimeType?: string },
  ) {
    super();
    this.mimeType = FakeRecorder.reportedType ?? options?.mimeType ?? "";
    FakeRecorder.made.push(this);
  }

  get recordedBytes() {
    return FakeRecorder.recordedBytes;
  }

  start(timeslice?: number) {
    this.timeslice = timeslice;
    this.state = "recording";
  }

  stop() {
    this.state = "inactive";
    const data = new Blob(FakeRecorder.output, { type: this.mimeType });
    this.dispatchEvent(Object.assign(new Event("dataavailable"), { data }));
    this.dispatchEvent(new Event("stop"));
  }
}

export interface FakeDevices {
  kinds: string[];
  /** The full device list once access is allowed; by default, the kinds without ids or labels. */
  named?: Array<{ kind: string; deviceId: string; label: string }>;
  /** What getUserMedia does: a stream, or an error to reject with. */
  open: () => Promise<unknown>;
  listingFails?: boolean;
}

/** Installs the fakes; returns the object URL spies. */
export function installMedia(devices: FakeDevices) {
  FakeRecorder.supported = ["video/webm;codecs=vp9,opus", "video/webm"];
  FakeRecorder.output = ["recorded bytes"];
  FakeRecorder.reportedType = undefined;
  FakeRecorder.recordedBytes = undefined;
  FakeRecorder.made = [];
  vi.stubGlobal("MediaStream", FakeMediaStream);
  vi.stubGlobal("MediaRecorder", FakeRecorder);
  Object.defineProperty(navigator, "mediaDevices", {
    configurable: true,
    value: {
      enumerateDevices: vi.fn(async () => {
        if (devices.listingFails) throw new DOMException("no", "NotReadableError");
        return devices.named ?? devices.kinds.map((kind) => ({ kind, label: "", deviceId: "", groupId: "" }));
      }),
      getUserMedia: vi.fn(() => devices.open()),
    },
  });
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  let next = 0;
  const createObjectURL = vi.fn((_object: Blob) => `blob:preview-${(next += 1)}`);
  const revokeObjectURL = vi.fn();
  Object.assign(URL, { createObjectURL, revokeObjectURL });
  return { createObjectURL, revokeObjectURL };
}

export function removeMedia() {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, "mediaDevices");
}

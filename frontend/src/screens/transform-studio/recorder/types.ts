/**
 * The part of MediaRecorder the studio relies on. The platform's own recorder
 * satisfies it as is; our WebCodecs recorder is written against it.
 */
export interface ReactionRecorder extends EventTarget {
  readonly state: RecordingState;
  readonly mimeType: string;
  /**
   * Bytes recorded so far, from a recorder that keeps the take to itself until it stops. The
   * platform's recorder has none; given a time slice, it hands over its pieces as it goes instead.
   */
  readonly recordedBytes?: number;
  start(timeslice?: number): void;
  stop(): void;
}

export interface ReactionRecorderClass {
  new (stream: MediaStream, options?: { mimeType?: string }): ReactionRecorder;
  isTypeSupported(type: string): boolean;
}

/** The event a recorder fires with the recorded bytes, shaped like the platform's BlobEvent. */
export class RecordedDataEvent extends Event {
  readonly data: Blob;

  constructor(data: Blob) {
    super("dataavailable");
    this.data = data;
  }
}

import type { BufferTarget, EncodedAudioPacketSource, Output, WebMOutputFormat } from "mediabunny";
import audioTapUrl from "./audio-tap.worklet.js?url";
import { AudioFramer } from "./audioFrames";
import { RecordedDataEvent, type ReactionRecorder, type ReactionRecorderClass } from "./types";

const FrameRate = 30;
const KeyFrameInterval = 2 * FrameRate;
// Frames waiting in the encoder beyond this are dropped rather than queued, so a
// slow machine loses frames instead of memory and sync.
const MaxQueuedFrames = 4;
const VideoBitrate = 1_500_000;
const AudioBitrate = 96_000;
const AudioSampleRate = 48_000;
const OpusFrameSamples = 960;
const AudioTapName = "reaction-audio-tap";
const WebmType = /^video\/webm\s*(;\s*codecs\s*=\s*"?vp8(,\s*opus)?"?\s*)?$/i;

type Muxer = typeof import("./webmWriter");
let muxer: Promise<Muxer> | undefined;

/**
 * The WebM writer, loaded on first use rather than with the page: only this recorder needs it, and
 * only on platforms whose own recorder cannot write WebM. A failed load is tried again next time.
 */
export function loadMuxer(): Promise<Muxer> {
  muxer ??= import("./webmWriter").catch((error: unknown) => {
    muxer = undefined;
    throw error;
  });
  return muxer;
}

/** True where the page has everything the WebCodecs recorder needs. */
export function codecRecordingAvailable(): boolean {
  return (
    typeof VideoEncoder === "function" &&
    typeof AudioEncoder === "function" &&
    typeof VideoFrame === "function" &&
    typeof AudioData === "function" &&
    typeof AudioContext === "function" &&
    typeof AudioWorkletNode === "function"
  );
}

function even(value: number): number {
  return Math.max(2, value - (value % 2));
}

function closeContext(context: AudioContext): void {
  if (context.state !== "closed") context.close().catch(() => undefined);
}

interface AudioPath {
  context: AudioContext;
  source: MediaStreamAudioSourceNode;
  tap: AudioWorkletNode;
  encoder: AudioEncoder;
}

/**
 * Records the live camera picture and the microphone into WebM (VP8 + opus) with
 * WebCodecs and mediabunny's WebM writer, for platforms whose own recorder
 * produces no video. Frames are taken from the playing <video> on a timer,
 * because frame callbacks do not fire without hardware acceleration on every
 * platform. mediabunny's own media-stream sources need MediaStreamTrackProcessor,
 * which such platforms may lack; without it they poll a hidden second <video> at
 * 250 Hz and take sound from the deprecated ScriptProcessorNode, so the capture
 * stays ours.
 *
 * Any failure ends the recording with an empty result; the caller treats an
 * empty recording as no recording.
 */
export class CodecRecorder extends EventTarget implements ReactionRecorder {
  static isTypeSupported(type: string): boolean {
    return WebmType.test(type.trim());
  }

  readonly mimeType = "video/webm";
  private current: RecordingState = "inactive";
  private failed = false;
  private videoChunks = 0;
  private setup: Promise<void> = Promise.resolve();
  private timer: ReturnType<typeof setInterval> | undefined;
  private video: VideoEncoder | undefined;
  private audio: AudioPath | undefined;
  private output: Output<WebMOutputFormat, BufferTarget> | undefined;
  private packets = 0;
  // Each track's packets go into the file one after another; the two tracks need not wait for each other.
  private videoWrites: Promise<void> = Promise.resolve();
  private audioWrites: Promise<void> = Promise.resolve();

  constructor(
    private readonly stream: MediaStream,
    private readonly live: HTMLVideoElement,
  ) {
    super();
  }

  get state(): RecordingState {
    return this.current;
  }

  /** The encoded bytes so far: the file grows by these plus a few bytes of framing each. */
  get recordedBytes(): number {
    return this.packets;
  }

  start(): void {
    if (this.current !== "inactive") {
      throw new DOMException("The recorder is already recording.", "InvalidStateError");
    }
    this.current = "recording";
    // Made while the user's click still counts, so the audio context is allowed to run.
    const context = this.stream.getAudioTracks().length > 0 ? new AudioContext({ sampleRate: AudioSampleRate }) : undefined;
    this.setup = this.begin(context).catch(() => {
      if (context) closeContext(context);
      this.fail();
    });
  }

  stop(): void {
    if (this.current === "inactive") return;
    this.current = "inactive";
    void this.finish();
  }

  private async begin(context: AudioContext | undefined): Promise<void> {
    const width = even(this.live.videoWidth);
    const height = even(this.live.videoHeight);
    if (this.live.videoWidth === 0 || this.live.videoHeight === 0) throw new Error("The camera shows no picture.");
    const videoConfig: VideoEncoderConfig = { codec: "vp8", width, height, bitrate: VideoBitrate, framerate: FrameRate };
    if (!(await VideoEncoder.isConfigSupported(videoConfig)).supported) throw new Error("No VP8 encoder.");

    const track = this.stream.getAudioTracks()[0];
    const channels = Math.min(2, Math.max(1, track?.getSettings().channelCount ?? 1));
    const audioConfig: AudioEncoderConfig = {
      codec: "opus",
      sampleRate: AudioSampleRate,
      numberOfChannels: channels,
      bitrate: AudioBitrate,
    };
    const withAudio = context !== undefined && (await AudioEncoder.isConfigSupported(audioConfig)).supported === true;
    if (context && !withAudio) closeContext(context);

    const { BufferTarget, EncodedAudioPacketSource, EncodedPacket, EncodedVideoPacketSource, Output, WebMOutputFormat } =
      await loadMuxer();
    const output = new Output({ format: new WebMOutputFormat(), target: new BufferTarget() });
    const videoTrack = new EncodedVideoPacketSource("vp8");
    output.addVideoTrack(videoTrack, { frameRate: FrameRate });
    const audioTrack = withAudio ? new EncodedAudioPacketSource("opus") : undefined;
    if (audioTrack) output.addAudioTrack(audioTrack);
    await output.start();
    this.output = output;

    const video = new VideoEncoder({
      output: (chunk, meta) => {
        this.videoChunks += 1;
        // VP8 in WebM carries no codec private data; the encoder's description is its own header.
        const decoderConfig = meta?.decoderConfig && { ...meta.decoderConfig, description: undefined };
        this.videoWrites = this.write(this.videoWrites, chunk, () =>
          videoTrack.add(EncodedPacket.fromEncodedChunk(chunk), decoderConfig ? { ...meta, decoderConfig } : meta),
        );
      },
      error: () => this.fail(),
    });
    video.configure(videoConfig);
    this.video = video;

    if (context && audioTrack) this.audio = await this.openAudio(context, audioConfig, audioTrack, EncodedPacket);
    if (this.current !== "recording") return;

    const startedAt = performance.now();
    if (this.audio) this.connectAudio(this.audio, channels, startedAt);
    this.captureFrames(video, startedAt);
  }

  private async openAudio(
    context: AudioContext,
    config: AudioEncoderConfig,
    track: EncodedAudioPacketSource,
    Packet: Muxer["EncodedPacket"],
  ): Promise<AudioPath> {
    await context.audioWorklet.addModule(audioTapUrl);
    const source = context.createMediaStreamSource(this.stream);
    const tap = new AudioWorkletNode(context, AudioTapName, {
      channelCount: config.numberOfChannels,
      channelCountMode: "explicit",
    });
    const encoder = new AudioEncoder({
      output: (chunk, meta) => {
        this.audioWrites = this.write(this.audioWrites, chunk, () => track.add(Packet.fromEncodedChunk(chunk), meta));
      },
      error: () => this.fail(),
    });
    encoder.configure(config);
    return { context, source, tap, encoder };
  }

  private connectAudio(audio: AudioPath, channels: number, startedAt: number): void {
    const framer = new AudioFramer(channels, OpusFrameSamples);
    let startUs: number | undefined;
    audio.tap.port.onmessage = (event: MessageEvent<Float32Array[]>) => {
      if (this.current !== "recording" || audio.encoder.state !== "configured") return;
      // The first block's arrival fixes where the sound starts against the picture.
      startUs ??= Math.max(0, Math.round((performance.now() - startedAt) * 1000));
      for (const frame of framer.push(event.data)) {
        const data = new AudioData({
          format: "f32-planar",
          sampleRate: AudioSampleRate,
          numberOfFrames: OpusFrameSamples,
          numberOfChannels: channels,
          timestamp: startUs + Math.round((frame.firstSample * 1_000_000) / AudioSampleRate),
          data: frame.data,
        });
        audio.encoder.encode(data);
        data.close();
      }
    };
    audio.source.connect(audio.tap);
    audio.tap.connect(audio.context.destination);
    void audio.context.resume();
  }

  private captureFrames(video: VideoEncoder, startedAt: number): void {
    let frames = 0;
    let lastUs = -1;
    const capture = () => {
      if (video.state !== "configured" || video.encodeQueueSize > MaxQueuedFrames) return;
      const timestamp = Math.max(lastUs + 1, Math.round((performance.now() - startedAt) * 1000));
      let frame: VideoFrame;
      try {
        frame = new VideoFrame(this.live, { timestamp, duration: Math.round(1_000_000 / FrameRate) });
      } catch {
        return; // The element has no picture at this instant; the next tick tries again.
      }
      video.encode(frame, { keyFrame: frames % KeyFrameInterval === 0 });
      frame.close();
      frames += 1;
      lastUs = timestamp;
    };
    capture();
    this.timer = setInterval(capture, 1000 / FrameRate);
  }

  /** Queues one packet after the track's earlier ones; a refused packet fails the recording. */
  private write(after: Promise<void>, chunk: EncodedVideoChunk | EncodedAudioChunk, add: () => Promise<void>) {
    this.packets += chunk.byteLength;
    return after.then(add).catch(() => this.fail());
  }

  private fail(): void {
    this.failed = true;
    if (this.current === "recording") this.stop();
  }

  private async finish(): Promise<void> {
    await this.setup;
    clearInterval(this.timer);
    const data = await this.closeAll();
    this.dispatchEvent(new RecordedDataEvent(new Blob(data ? [data] : [], { type: this.mimeType })));
    this.dispatchEvent(new Event("stop"));
  }

  /** Flushes and closes everything; the file's bytes, or undefined when nothing usable was made. */
  private async closeAll(): Promise<ArrayBuffer | undefined> {
    const { video, audio, output } = this;
    if (audio) {
      audio.tap.port.onmessage = null;
      audio.source.disconnect();
      audio.tap.disconnect();
      closeContext(audio.context);
    }
    try {
      if (video?.state === "configured") await video.flush();
      if (audio?.encoder.state === "configured") await audio.encoder.flush();
    } catch {
      this.failed = true;
    }
    if (video && video.state !== "closed") video.close();
    if (audio && audio.encoder.state !== "closed") audio.encoder.close();
    await Promise.all([this.videoWrites, this.audioWrites]);
    if (!output) return undefined;
    if (this.failed || this.videoChunks === 0) {
      await output.cancel().catch(() => undefined);
      return undefined;
    }
    try {
      await output.finalize();
    } catch {
      return undefined;
    }
    return output.target.buffer ?? undefined;
  }
}

/** A recorder class bound to the live camera element it takes its frames from. */
export function codecRecorderFor(live: HTMLVideoElement): ReactionRecorderClass {
  return class extends CodecRecorder {
    constructor(stream: MediaStream) {
      super(stream, live);
    }
  };
}

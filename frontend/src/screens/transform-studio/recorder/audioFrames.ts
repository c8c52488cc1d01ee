/** One encoder input: `frameSize` samples per channel, channel after channel (f32-planar). */
export interface AudioFrame {
  data: Float32Array<ArrayBuffer>;
  /** Samples per channel that came before this frame since the framer was made. */
  firstSample: number;
}

/**
 * Cuts the audio graph's small render blocks into frames of a fixed size. The
 * opus encoder wants whole 20 ms frames: larger inputs give packets with
 * repeated timestamps.
 */
export class AudioFramer {
  private readonly pending: Float32Array<ArrayBuffer>;
  private filled = 0;
  private emitted = 0;

  constructor(
    private readonly channels: number,
    private readonly frameSize: number,
  ) {
    this.pending = new Float32Array(channels * frameSize);
  }

  /** Takes one block (one array per channel) and returns every frame it completed. */
  push(block: readonly Float32Array[]): AudioFrame[] {
    const frames: AudioFrame[] = [];
    const length = block.length === 0 ? 0 : block[0].length;
    let read = 0;
    while (read < length) {
      const take = Math.min(length - read, this.frameSize - this.filled);
      for (let channel = 0; channel < this.channels; channel += 1) {
        // A mono microphone feeds every channel of a stereo frame.
        const source = block[Math.min(channel, block.length - 1)];
        this.pending.set(source.subarray(read, read + take), channel * this.frameSize + this.filled);
      }
      this.filled += take;
      read += take;
      if (this.filled === this.frameSize) {
        frames.push({ data: this.pending.slice(), firstSample: this.emitted * this.frameSize });
        this.emitted += 1;
        this.filled = 0;
      }
    }
    return frames;
  }
}

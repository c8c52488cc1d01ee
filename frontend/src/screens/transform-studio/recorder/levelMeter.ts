/** The quietest level the meter shows, in decibels below full scale; anything quieter reads 0. */
const FloorDb = -60;
const ReadEveryMs = 100;

/** 0 to 100: the loudness of one window of samples (root mean square), on a decibel scale. */
export function levelFromSamples(samples: Float32Array): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (const sample of samples) sum += sample * sample;
  const rms = Math.sqrt(sum / samples.length);
  if (rms === 0) return 0;
  const db = 20 * Math.log10(rms);
  return Math.round(Math.min(100, Math.max(0, ((db - FloorDb) / -FloorDb) * 100)));
}

export type MeterContext = Pick<AudioContext, "createMediaStreamSource" | "createAnalyser" | "resume" | "close">;

/**
 * Reads the microphone of `stream` through an analyser ten times a second and hands each level to
 * `onLevel`. The graph ends at the analyser, so nothing is heard. Returns the function that stops it.
 */
export function openLevelMeter(
  stream: MediaStream,
  onLevel: (level: number) => void,
  makeContext: () => MeterContext = () => new AudioContext(),
): () => void {
  const context = makeContext();
  const source = context.createMediaStreamSource(stream);
  const analyser = context.createAnalyser();
  analyser.fftSize = 1024;
  source.connect(analyser);
  // A context made outside a click may start suspended; a page that captures may resume it.
  context.resume().catch(() => undefined);
  const samples = new Float32Array(analyser.fftSize);
  const timer = setInterval(() => {
    analyser.getFloatTimeDomainData(samples);
    onLevel(levelFromSamples(samples));
  }, ReadEveryMs);
  return () => {
    clearInterval(timer);
    source.disconnect();
    context.close().catch(() => undefined);
  };
}

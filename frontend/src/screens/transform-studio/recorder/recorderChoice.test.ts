// @vitest-environment jsdom
// The recorder reads a real <video> element.
import { describe, expect, it } from "vitest";
import { AudioFramer } from "./audioFrames";
import { CodecRecorder } from "./codecRecorder";
import { reactionMimeType } from "./mimeChoice";

describe("reactionMimeType", () => {
  const recorderTaking = (...types: string[]) => ({ isTypeSupported: (type: string) => types.includes(type) });

  it.each([
    [["video/webm;codecs=vp9,opus", "video/webm"], "video/webm;codecs=vp9,opus"],
    [["video/webm"], "video/webm"],
    [["video/mp4"], undefined],
  ])("with %j supported picks %s", (supported, chosen) => {
    expect(reactionMimeType(recorderTaking(...supported))).toBe(chosen);
  });

  it("leaves our WebCodecs recorder on plain WebM, since it encodes VP8 only", () => {
    expect(reactionMimeType(CodecRecorder)).toBe("video/webm");
  });
});

describe("AudioFramer", () => {
  const ramp = (from: number, length: number, scale = 1) => Float32Array.from({ length }, (_, index) => (from + index) * scale);

  it("cuts 128-sample blocks into whole 960-sample frames without losing or reordering a sample", () => {
    const framer = new AudioFramer(2, 960);
    const frames = [];
    for (let block = 0; block < 16; block += 1) {
      frames.push(...framer.push([ramp(block * 128, 128), ramp(block * 128, 128, -1)]));
    }
    // 16 × 128 = 2048 samples: two whole frames, 128 samples wait for the next block.
    expect(frames.map((frame) => frame.firstSample)).toEqual([0, 960]);
    frames.forEach((frame, index) => {
      expect(frame.data).toHaveLength(1920);
      expect(Array.from(frame.data.subarray(0, 960))).toEqual(Array.from(ramp(index * 960, 960)));
      expect(Array.from(frame.data.subarray(960))).toEqual(Array.from(ramp(index * 960, 960, -1)));
    });
    const third = framer.push([ramp(2048, 832), ramp(2048, 832, -1)]);
    expect(third).toHaveLength(1);
    expect(third[0].data[0]).toBe(1920);
    expect(third[0].data[959]).toBe(2879);
  });

  it("feeds a mono microphone into every channel, and keeps frames apart after emitting one", () => {
    const framer = new AudioFramer(2, 4);
    const [frame] = framer.push([Float32Array.of(1, 2, 3, 4, 5)]);
    expect(Array.from(frame.data)).toEqual([1, 2, 3, 4, 1, 2, 3, 4]);
    const [next] = framer.push([Float32Array.of(6, 7, 8)]);
    expect(Array.from(next.data)).toEqual([5, 6, 7, 8, 5, 6, 7, 8]);
    expect(Array.from(frame.data)).toEqual([1, 2, 3, 4, 1, 2, 3, 4]);
  });

  it("ignores a block without channels", () => {
    expect(new AudioFramer(1, 960).push([])).toEqual([]);
  });
});

describe("CodecRecorder", () => {
  it("ends by itself with an empty recording when the camera shows no picture", async () => {
    const stream = { getAudioTracks: () => [] } as unknown as MediaStream;
    const live = document.createElement("video"); // videoWidth 0: nothing to encode
    const recorder = new CodecRecorder(stream, live);
    const events: Array<[string, number | undefined]> = [];
    recorder.addEventListener("dataavailable", (event) => events.push(["dataavailable", (event as BlobEvent).data.size]));
    const stopped = new Promise((resolve) => recorder.addEventListener("stop", resolve));
    recorder.addEventListener("stop", () => events.push(["stop", undefined]));

    recorder.start();
    expect(recorder.state).toBe("recording");
    expect(() => recorder.start()).toThrow(DOMException);
    await stopped;
    expect(recorder.state).toBe("inactive");
    expect(events).toEqual([
      ["dataavailable", 0],
      ["stop", undefined],
    ]);
    recorder.stop(); // stopping an ended recorder is harmless
  });
});

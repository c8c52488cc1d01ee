// The parts of mediabunny the WebCodecs recorder writes its WebM file with. Loaded through this
// module, on first use, so that the bundle keeps only these parts and the page starts without them.
export {
  BufferTarget,
  EncodedAudioPacketSource,
  EncodedPacket,
  EncodedVideoPacketSource,
  Output,
  WebMOutputFormat,
} from "mediabunny";

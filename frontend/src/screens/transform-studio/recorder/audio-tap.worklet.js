// Runs on the audio rendering thread: hands a copy of every microphone block to
// the page, which cuts it into encoder frames. The output stays silent, so the
// node can hang off the destination (which keeps the graph pulling) without echo.
class ReactionAudioTap extends AudioWorkletProcessor {
  process(inputs) {
    const input = inputs[0];
    if (input && input.length > 0) {
      this.port.postMessage(input.map((channel) => channel.slice()));
    }
    return true;
  }
}

registerProcessor("reaction-audio-tap", ReactionAudioTap);

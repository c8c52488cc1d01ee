// window.__ZOLT_QUARN__ — the desktop program's command bridge, injected at document start into the
// program's own pages only. The front end detects the program by this object's presence and calls
//
//   window.__ZOLT_QUARN__.invoke(command, args)   // -> Promise
//
// which resolves to the command's JSON success value and rejects with a plain string: the command's
// own sentence, or the program's description of arguments that do not fit. The commands, their
// arguments and their answers are those of the command list (commands/command_list.toml). This
// script holds no list of them: it sends every call as it is, and the program judges it.
//
// Calls travel as one JSON text each way. A `studio_upload_chunk` whose `chunk` is a Uint8Array (a
// view into a larger buffer is fine: only its own bytes go) or an array of byte values is sent as raw
// bytes in a POST to the program's own origin instead: converting a 32 KiB array through the message
// channel is dozens of times slower, and a Uint8Array needs no conversion at all.
//
// The channel that carries the calls is the one part that differs between web views: the build puts
// each platform's channel (shell/scripts/channels/) in place of the marked line below. Whatever it
// is, `post(text)` sends one call and resolves to its reply text, and it is null where the view
// offers no channel.
//
// The message channel and the program's origin are reachable from every frame of the page, and the
// program cannot tell which frame sent a chunk. So each call carries this run's call key, which the
// program writes into this script and which lives only in this closure of the top document: a
// message or a chunk posted from anywhere else is refused. Some views run this script in every
// frame too, so a frame (of whatever origin) stops at once and never holds the key.
(() => {
  'use strict';
  if (window !== window.top) return;
  // Captured now, before any page script could replace it, like everything below.
  const post = null; // @CHANNEL@
  if (!post || window.__ZOLT_QUARN__) return;

  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const callKey = '@CALL_KEY@';
  const fetchBytes = window.fetch.bind(window);
  const isArray = Array.isArray;
  const isInteger = Number.isInteger;
  const isView = ArrayBuffer.isView;
  const arrayFrom = Array.from;
  const encode = encodeURIComponent;
  const ByteArray = Uint8Array;
  const Buffer = ArrayBuffer;
  const reject = (reason) => Promise.reject(reason);

  const settle = (text) => {
    const reply = parse(text);
    if (reply.ok) return reply.value;
    throw reply.error;
  };
  const plainReason = (error) => String((error && error.message) || error);

  // The chunk as bytes when the call is exactly {id: text, chunk: Uint8Array or [0..255, …]}; null
  // otherwise, and the call then takes the ordinary path so the backend describes what is wrong.
  const chunkBytes = (args) => {
    if (!args || typeof args.id !== 'string') return null;
    const chunk = args.chunk;
    if (chunk instanceof ByteArray) return chunk;
    if (!isArray(chunk)) return null;
    for (let i = 0; i < chunk.length; i++) {
      const value = chunk[i];
      if (!isInteger(value) || value < 0 || value > 255) return null;
    }
    return new ByteArray(chunk);
  };

  // The key travels in a header so that the body stays the bare bytes.
  const sendChunk = (id, bytes) =>
    fetchBytes('/__bridge/chunk?id=' + encode(id), {
      method: 'POST',
      headers: { 'X-Quarn-Call-Key': callKey },
      body: bytes,
    }).then(
      (response) => response.text().then(settle),
      () => reject('The recording could not be handed to ZOLT Quarn.'),
    );

  const invoke = (command, args) => {
    if (args === undefined) args = {};
    // Raw bytes are not an argument object: send them as an array so the backend names the fault.
    if (args instanceof Buffer) args = arrayFrom(new ByteArray(args));
    else if (isView(args)) args = arrayFrom(new ByteArray(args.buffer, args.byteOffset, args.byteLength));
    if (command === 'studio_upload_chunk') {
      const bytes = chunkBytes(args);
      if (bytes) return sendChunk(args.id, bytes);
    }
    let text;
    try {
      text = stringify({ command: String(command), args });
    } catch (error) {
      return reject('The arguments cannot be sent to ZOLT Quarn: ' + plainReason(error) + '.');
    }
    // Put together here, out of reach of anything the page could hook on the way. The key comes
    // first, written just so: the program checks it there before it reads the rest.
    return post('{"key":"' + callKey + '","call":' + text + '}').then(settle, (error) => reject(plainReason(error)));
  };

  Object.defineProperty(window, '__ZOLT_QUARN__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();

// WebKitGTK: the script message handler "quarn". The program sends each reply text as the handler's
// error message, plain text that never becomes a JavaScript value in the program on the way
// (shell/gtk/web_bridge.cpp says why), so the text arrives as the message of the rejection.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quarn;
  if (!handler) return null;
  const send = handler.postMessage.bind(handler);
  return (text) => send(text).catch((reply) => reply.message);
})();

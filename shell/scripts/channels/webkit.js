// WebKitGTK: the script message handler "quarn", whose postMessage resolves to the reply text.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quarn;
  return handler ? handler.postMessage.bind(handler) : null;
})();

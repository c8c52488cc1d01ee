// WebView2: chrome.webview.postMessage answers nothing, and replies arrive as message events in the
// order the calls finish. So each call goes out as "<number> <call>" and its reply comes back as
// "<number> <reply>". The numbers start from a random mark in each document, so that a reply meant
// for the document before a reload cannot settle a call of the new one.
(() => {
  const view = window.chrome && window.chrome.webview;
  if (!view) return null;
  const send = view.postMessage.bind(view);
  const waiting = Object.create(null);
  const mark = crypto.getRandomValues(new Uint32Array(2)).join("-") + "-";
  let last = 0;
  view.addEventListener("message", (event) => {
    const data = event.data;
    if (typeof data !== "string") return;
    const space = data.indexOf(" ");
    const number = data.slice(0, space);
    const settle = space > 0 ? waiting[number] : undefined;
    if (!settle) return;
    delete waiting[number];
    settle(data.slice(space + 1));
  });
  return (text) =>
    new Promise((settle) => {
      const number = mark + ++last;
      waiting[number] = settle;
      send(number + " " + text);
    });
})();

// WebKitGTK: each call is a POST to the program's own origin, whose answer is the reply text. (A
// script message handler would hand the program the call and its reply as JavaScript values, made
// in a JavaScript context in the program's own process that WebKit shares and replaces; replies made
// there after long waits brought the program down.)
(() => {
  const fetchCall = window.fetch.bind(window);
  return (text) => fetchCall("/__bridge/call", { method: "POST", body: text }).then((response) => response.text());
})();

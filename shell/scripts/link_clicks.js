// A link meant for a new window (target "_blank", or Ctrl/Shift held) to an http, https, mailto or
// tel address opens with the system's default handler instead of inside the program; every other
// click is left to the page.
(() => {
  'use strict';
  const bridge = window.__ZOLT_QUARN__;
  if (!bridge) return;
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  const targetOf = (anchor) => {
    if (anchor.hasAttribute('target')) return anchor.getAttribute('target');
    const base = document.querySelector('base[target]');
    return base ? base.getAttribute('target') : '';
  };

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.hasAttribute('href')) return;
    if (targetOf(anchor).toLowerCase() !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!external.has(url.protocol)) return;
    event.preventDefault();
    bridge.invoke('open_url', { url: url.href }).catch(() => {});
  });
})();

// What the finder benchmarks time inside the page, the same way in Chromium and in the desktop
// program. `finderProbe` runs in the page: it imports nothing, as Playwright and WebDriver both run its
// source there.

/**
 * One timed step on the shown finder screen. Every time runs from the change to the end of the next
 * frame after it, so it covers React's work, style, layout and paint.
 *   "filter", [texts]   types each text into the filter box in turn; the time of each
 *   "sort", [values]    picks each sort choice in turn; the time of each
 *   "search", phrase    starts a creator search and waits for its end; the longest stretch the page
 *                       could not run a timer (its longest task) while the rows streamed in, the
 *                       search's seconds and the count the tools show at the end
 *   "switch", times     leaves the screen for the next one and comes back, `times` times; each return
 */
export async function finderProbe(action, arg) {
  const screen = () => document.querySelector(".screen:not([hidden])");
  const painted = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const field = (label) =>
    [...screen().querySelectorAll("label")]
      .find((element) => element.textContent.trim().startsWith(label))
      ?.querySelector("input, select");
  // React reads a controlled field through the value setter of its prototype, then its event.
  const setField = (element, value) => {
    const select = element instanceof HTMLSelectElement;
    const prototype = select ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, "value").set.call(element, value);
    element.dispatchEvent(new Event(select ? "change" : "input", { bubbles: true }));
  };
  const timed = async (change) => {
    await painted();
    const started = performance.now();
    change();
    await painted();
    return performance.now() - started;
  };
  const nav = (label) => [...document.querySelectorAll(".nav-btn")].find((b) => b.textContent.startsWith(label));
  const counted = () => screen().querySelector(".result-tools .pill")?.textContent ?? "";

  if (action === "filter") {
    const times = [];
    for (const text of arg) times.push(await timed(() => setField(field("Filter"), text)));
    return times;
  }
  if (action === "sort") {
    const times = [];
    for (const value of arg) times.push(await timed(() => setField(field("Sort by"), value)));
    return times;
  }
  if (action === "switch") {
    const times = [];
    const finder = nav("TikTok Finder");
    const other = nav("TikTok Downloader");
    for (let i = 0; i < arg; i++) {
      other.click();
      await painted();
      times.push(await timed(() => finder.click()));
    }
    return times;
  }
  if (action === "search") {
    setField(field("Who are you looking for?"), arg);
    await painted();
    const section = screen().querySelector("section[aria-busy]");
    let longest = 0;
    let last = performance.now();
    let watching = true;
    // A zero timer runs again as soon as the page is free (4 ms apart at the least), so the widest
    // gap between two runs is the longest the page was busy.
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (watching) setTimeout(tick, 0);
    };
    const started = performance.now();
    [...screen().querySelectorAll("button")].find((b) => b.textContent === "Search TikTok").click();
    setTimeout(tick, 0);
    await new Promise((done) => {
      const check = () => (section.getAttribute("aria-busy") === "false" ? done() : setTimeout(check, 50));
      setTimeout(check, 50);
    });
    await painted();
    watching = false;
    return { longestTaskMs: longest, seconds: (performance.now() - started) / 1000, counted: counted() };
  }
  throw new Error(`unknown probe ${action}`);
}

/** Runs `finderProbe` in Chromium through Playwright. */
export function inChromium(page) {
  return (action, arg) => page.evaluate(`(${finderProbe.toString()})(${JSON.stringify(action)}, ${JSON.stringify(arg)})`);
}

/** Runs `finderProbe` in the desktop program through WebDriver. */
export function inDesktop(app) {
  return async (action, arg) => {
    const answer = await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       (${finderProbe.toString()})(arguments[0], arguments[1]).then(
         (value) => done({ value }),
         (error) => done({ error: String(error) }));`,
      action,
      arg,
    );
    if (answer.error) throw new Error(answer.error);
    return answer.value;
  };
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

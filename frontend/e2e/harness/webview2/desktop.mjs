// startDesktop for the Windows program: the same session object as ../desktop.mjs
// gives, over the real zolt-quarn.exe under Wine on the stand-in engine (host.mjs), so that the
// end-to-end suites written against the Linux window run against the Windows one unchanged. The
// page is driven through Chromium instead of WebDriver; what only the GTK window has (its X
// window, D-Bus) is not offered, and says so.
import { INVOKE_SCRIPT, waitFor } from '../desktop.mjs';
import { startStandin, windowsPath } from './host.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// xdotool's names of the keys the suites press, as Chromium's keyboard names them.
const KEY_NAMES = { ctrl: 'Control', shift: 'Shift', alt: 'Alt', equal: 'Equal', minus: 'Minus', Escape: 'Escape' };
const chromiumKeys = (keys) =>
  keys
    .split('+')
    .map((key) => KEY_NAMES[key] ?? (/^\d$/.test(key) ? `Digit${key}` : /^[a-z]$/.test(key) ? `Key${key.toUpperCase()}` : key))
    .join('+');

export class WindowsDesktop {
  constructor(run, home) {
    this.run = run;
    this.handles = new Map();
    this.nextHandle = 0;
    this.requestedAt = Date.now();
    // The Downloads known folder of the session: the given home's, or one of the session's own
    // (removed when it ends).
    this.home = home ?? { root: run.work, downloads: run.downloads, remove: () => {} };
  }

  /** A path here as the program writes it: Wine's name for it. */
  platformPath(path) {
    return windowsPath(path);
  }

  get page() {
    return this.run.page;
  }

  // The arguments as the script sees them: elements as the page's own nodes, the rest as JSON.
  async stash(args) {
    const key = `a${++this.nextHandle}`;
    await this.page.evaluate((key) => {
      window.__standinArgs = window.__standinArgs || {};
      window.__standinArgs[key] = [];
    }, key);
    for (const arg of args) {
      const handle = arg && typeof arg === 'object' && arg[ELEMENT] ? this.handles.get(arg[ELEMENT]) : null;
      if (handle) {
        await handle.evaluate((node, key) => window.__standinArgs[key].push(node), key);
      } else {
        await this.page.evaluate(([key, value]) => window.__standinArgs[key].push(value), [key, arg ?? null]);
      }
    }
    return `(() => { const a = window.__standinArgs[${JSON.stringify(key)}]; delete window.__standinArgs[${JSON.stringify(key)}]; return a; })()`;
  }

  /** Runs a function body in the page; `return` gives the value (an element as WebDriver gives it). */
  async execute(script, ...args) {
    const taken = await this.stash(args);
    // A text to evaluate, not a function made in the page: the page's policy allows no eval.
    const result = await this.page.evaluateHandle(`(function () { ${script}\n}).apply(null, ${taken})`);
    const element = result.asElement();
    if (element) return this.remember(element);
    const value = await result.jsonValue();
    await result.dispose();
    return value ?? null;
  }

  /** Runs a function body whose last argument is the callback to call with the value. */
  async executeAsync(script, ...args) {
    const taken = await this.stash(args);
    return this.page.evaluate(`new Promise((done) => (function () { ${script}\n}).apply(null, [...${taken}, done]))`);
  }

  invoke(command, args) {
    return this.executeAsync(INVOKE_SCRIPT, command, args);
  }

  waitFor(script, options = {}) {
    return waitFor(() => this.execute(script), options);
  }

  remember(handle) {
    const id = `h${++this.nextHandle}`;
    this.handles.set(id, handle);
    return { [ELEMENT]: id };
  }

  async find(selector) {
    const handle = await this.page.$(selector);
    if (!handle) throw new Error(`no such element: ${selector}`);
    return this.remember(handle);
  }

  async findAll(selector) {
    return (await this.page.$$(selector)).map((handle) => this.remember(handle));
  }

  click(element) {
    return this.handles.get(element[ELEMENT]).click();
  }

  async text(element) {
    return (await this.handles.get(element[ELEMENT]).innerText()).trim();
  }

  async type(element, text) {
    const handle = this.handles.get(element[ELEMENT]);
    if (await handle.evaluate((node) => node instanceof HTMLInputElement && node.type === 'file')) {
      return this.pickFile(handle, text);
    }
    await handle.focus();
    await handle.evaluate((node) => node.setSelectionRange?.(node.value.length, node.value.length));
    await this.page.keyboard.type(text);
  }

  // A file input opens WebView2's own file dialog, which no code of the program takes part in;
  // Chromium's file chooser stands for it, and the user picks `file` there.
  async pickFile(input, file) {
    const [chooser] = await Promise.all([this.page.waitForEvent('filechooser'), input.click()]);
    await chooser.setFiles(file);
  }

  /**
   * Presses `button` of the program's message box titled `title`, as the user would; the question
   * it asked, or '' when none showed within a few seconds.
   */
  answerQuestion(title, button) {
    return this.run.answerQuestion(title, button);
  }

  /** The page as Chromium draws it (the Win32 window's frame is Wine's). */
  async screenshot(file) {
    return this.page.screenshot(file ? { path: file } : {});
  }

  x() {
    throw new Error('X clients reach only the GTK window; the Windows window is inside Wine');
  }

  windowId() {
    return this.x();
  }

  programPid() {
    return this.run.child.pid;
  }

  /** Keys pressed in the page, as the user types them into the view (xdotool's names: "ctrl+2"). */
  press(keys) {
    return this.page.keyboard.press(chromiumKeys(keys));
  }

  /** The Win32 window's title, as the stand-in last read it back from the view's parent window. */
  windowTitle() {
    return this.run.windowTitles.at(-1) ?? '';
  }

  /** Right-clicks the first element `selector` matches; the menu WebView2 shows then: item names, or null. */
  async rightClick(selector) {
    const asked = this.run.menus.length;
    await this.page.click(selector, { button: 'right' });
    await waitFor(() => this.run.menus.length > asked, { what: `the context menu of ${selector}` });
    return this.run.menus.at(-1);
  }

  /** The addresses and files the program handed to the desktop (files as file:// addresses). */
  opened() {
    return this.run.opened();
  }

  /** The folders the program had Wine's explorer show (as Wine names them). */
  shownFolders() {
    return this.run.shownFolders();
  }

  /** Waits for the program to end; its exit status. */
  exited(options) {
    return this.run.exited(options);
  }

  async quit() {
    this.census = await this.run.stop();
    const { faults = [], handlers = 0, live = {} } = this.census ?? { faults: ['the program left no census'] };
    // A session that ends with the engine's rules broken, or the program not ending as a closed
    // window ends it, fails, whatever the suite checked: what the DLL counted, and what the host saw
    // (a permission or download left to WebView2 itself).
    if (faults.length || handlers || Object.keys(live).length || this.run.faults.length) {
      throw new Error(
        `the stand-in engine's census: ${JSON.stringify(this.census)}; the host's: ${JSON.stringify(this.run.faults)}`,
      );
    }
    if (this.run.status !== 0) throw new Error(`the program ended with exit status ${this.run.status}`);
  }
}

export async function startWindowsDesktop({ env = {}, args = [], home } = {}) {
  // The Linux window's fake camera and microphone are WebKit's; the stand-in's are Chromium's.
  const fakeCapture = args.includes('--test-mock-capture');
  const run = await startStandin({
    windowsBuild: process.env.QUARN_WINDOWS_BUILD,
    env,
    fakeCapture,
    ...(home ? { downloads: home.downloads } : { ownDownloads: true }),
  });
  return new WindowsDesktop(run, home);
}

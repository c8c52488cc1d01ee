import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode, type RefObject } from "react";
import { isDesktopShell, notifyWorkFinished } from "../bridge/backend";

/**
 * What runs where, as the user sees it: a screen works while it shows a progress line, and the
 * banner or status sentence it shows when the line goes away is how that work ended. From this
 * the window title names the work in progress, and the desktop program tells the user of an
 * outcome while its window is in the background.
 */

export const ProductTitle = "ZOLT Quarn";

export interface ScreenWork {
  /** What the screen does while its progress line shows, as in "Downloading". */
  verb: string;
  /** The screen's name, the title of its notifications. */
  name: string;
  /** The outcome when the screen showed no sentence of its own. */
  fallback: string;
}

export interface RunningWork {
  verb: string;
  percent?: number;
}

/** The window title: "Downloading 45% — ZOLT Quarn", or the product name when nothing runs. */
export function workTitle(running: readonly RunningWork[]): string {
  if (running.length === 0) return ProductTitle;
  const [first] = running;
  const progress = first.percent === undefined ? `${first.verb}…` : `${first.verb} ${first.percent}%`;
  const others = running.length > 1 ? ` and ${running.length - 1} more` : "";
  return `${progress}${others} — ${ProductTitle}`;
}

type Line = { percent?: number };

/** Progress lines and outcomes per screen, in the order the screens were registered. */
export class WorkActivity {
  private readonly lines = new Map<string, Map<object, Line>>();
  private readonly outcomes = new Map<string, string>();
  private closed = false;

  constructor(
    private readonly screens: Readonly<Record<string, ScreenWork>>,
    private readonly showTitle: (title: string) => void,
    private readonly finished: (screen: string, work: ScreenWork, outcome: string) => void,
  ) {}

  lineShown(screen: string, line: object, percent: number | undefined): void {
    if (this.closed) return;
    let shown = this.lines.get(screen);
    if (!shown) {
      shown = new Map();
      this.lines.set(screen, shown);
    }
    // A new run: what the screen said about an earlier one is not this run's outcome.
    if (shown.size === 0) this.outcomes.delete(screen);
    shown.set(line, { percent });
    this.updateTitle();
  }

  lineGone(screen: string, line: object): void {
    const shown = this.lines.get(screen);
    if (this.closed || !shown?.delete(line)) return;
    this.updateTitle();
    if (shown.size > 0) return;
    // The outcome banner renders with or just before the line leaves: read it once that settled.
    setTimeout(() => {
      if (this.closed || shown.size > 0) return;
      const work = this.screens[screen];
      this.finished(screen, work, this.outcomes.get(screen) ?? work.fallback);
    }, 0);
  }

  /** The frame is gone (signed out): its screens' work ends unseen, and says nothing more. */
  close(): void {
    this.closed = true;
    this.showTitle(ProductTitle);
  }

  noteOutcome(screen: string, sentence: string): void {
    if (sentence) this.outcomes.set(screen, sentence);
  }

  running(): RunningWork[] {
    const running: RunningWork[] = [];
    for (const screen of Object.keys(this.screens)) {
      const shown = [...(this.lines.get(screen)?.values() ?? [])];
      if (shown.length === 0) continue;
      running.push({ verb: this.screens[screen].verb, percent: shown.find((line) => line.percent !== undefined)?.percent });
    }
    return running;
  }

  private updateTitle(): void {
    this.showTitle(workTitle(this.running()));
  }
}

interface ScreenScope {
  activity: WorkActivity;
  screen: string;
}

const ScreenScopeContext = createContext<ScreenScope | null>(null);

/** The work of one screen, for the progress lines and outcome sentences inside it. */
export function ScreenWorkScope({ activity, screen, children }: { activity: WorkActivity; screen: string; children: ReactNode }) {
  const scope = useMemo(() => ({ activity, screen }), [activity, screen]);
  return <ScreenScopeContext.Provider value={scope}>{children}</ScreenScopeContext.Provider>;
}

/** The activity of the signed-in frame: sets the page title and hands outcomes to the desktop. */
export function useWorkActivity(screens: Readonly<Record<string, ScreenWork>>) {
  const activity = useMemo(
    () =>
      new WorkActivity(
        screens,
        (title) => {
          document.title = title;
        },
        notifyFinished,
      ),
    [screens],
  );
  useEffect(() => () => activity.close(), [activity]);
  return activity;
}

function notifyFinished(screen: string, work: ScreenWork, outcome: string): void {
  if (!isDesktopShell()) return;
  notifyWorkFinished(screen, work.name, outcome).catch(() => {
    // A notification that cannot be shown changes nothing on screen.
  });
}

/** The id of the screen around the caller; undefined outside the frame's screens. */
export function useScreenId(): string | undefined {
  return useContext(ScreenScopeContext)?.screen;
}

/** Called by a progress line: the enclosing screen works while it is shown. */
export function useProgressReport(percent: number | undefined): void {
  const scope = useContext(ScreenScopeContext);
  const line = useRef({});
  useEffect(() => {
    scope?.activity.lineShown(scope.screen, line.current, percent);
  }, [scope, percent]);
  useEffect(() => {
    const shown = line.current;
    return () => scope?.activity.lineGone(scope.screen, shown);
  }, [scope]);
}

/** The element's text without its buttons and their messages (a saved banner's actions). */
export function outcomeText(node: Node): string {
  if (node instanceof Element && node.matches("button, .saved-actions")) return "";
  if (node.nodeType === Node.TEXT_NODE) return node.textContent ?? "";
  return [...node.childNodes].map(outcomeText).join("").replace(/\s+/g, " ").trim();
}

/** Called by an outcome banner or status sentence: its text, when it changes, is how the work ended. */
export function useOutcomeReport(element: RefObject<HTMLElement | null> | null): void {
  const scope = useContext(ScreenScopeContext);
  const reported = useRef("");
  useEffect(() => {
    if (!scope || !element?.current) return;
    const text = outcomeText(element.current);
    if (text === reported.current) return;
    reported.current = text;
    scope.activity.noteOutcome(scope.screen, text);
  });
}

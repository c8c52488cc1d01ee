import { useCallback, useMemo, useRef, type ComponentType, type MouseEvent } from "react";
import { AccountScreen } from "../account/AccountScreen";
import { TikTokDownloaderScreen } from "../screens/tiktok-downloader/TikTokDownloaderScreen";
import { TikTokFinderScreen } from "../screens/tiktok-finder/TikTokFinderScreen";
import { TransformStudioScreen } from "../screens/transform-studio/TransformStudioScreen";
import { YouTubeDownloaderScreen } from "../screens/youtube-downloader/YouTubeDownloaderScreen";
import { YouTubeFinderScreen } from "../screens/youtube-finder/YouTubeFinderScreen";
import { compactCount, wholeNumber } from "../wording";
import { BrandBlock } from "./components";
import { useFrameInput } from "./frameInput";
import { SavedFileLog, SavedFileLogContext } from "./savedFiles";
import { SavedFilesButton } from "./SavedFilesList";
import { useScreenPlace } from "./screenPlace";
import { ScreenWorkWords } from "./screenWork";
import type { AppSession } from "./session";
import { ScreenWorkScope, useWorkActivity } from "./workActivity";

export type ScreenId = "tiktok-finder" | "tiktok-download" | "youtube-finder" | "youtube-download" | "studio" | "account";

export interface NavItem {
  id: ScreenId;
  label: string;
  hint: string;
  Screen: ComponentType<{ session: AppSession }>;
}

export const NavItems: readonly NavItem[] = [
  { id: "tiktok-finder", label: "TikTok Finder", hint: "Rank creators", Screen: TikTokFinderScreen },
  { id: "tiktok-download", label: "TikTok Downloader", hint: "Save the MP4", Screen: TikTokDownloaderScreen },
  { id: "youtube-finder", label: "YouTube Finder", hint: "Find channels", Screen: YouTubeFinderScreen },
  { id: "youtube-download", label: "YouTube Downloader", hint: "Save the file", Screen: YouTubeDownloaderScreen },
  { id: "studio", label: "Transform Studio", hint: "Reaction merge", Screen: TransformStudioScreen },
  { id: "account", label: "Account", hint: "Credits and Play", Screen: AccountScreen },
];

const ScreenIds = NavItems.map((item) => item.id);
const ScreenNames = Object.fromEntries(NavItems.map((item) => [item.id, item.label]));

export const ScreenHeadings: Readonly<Record<ScreenId, { title: string; lede: string }>> = {
  "tiktok-finder": {
    title: "TikTok Finder",
    lede: "Search the live creator index and watch matches arrive without waiting on the marketing site.",
  },
  "tiktok-download": {
    title: "TikTok Downloader",
    lede: "Queue an original or modified file and save it straight into Downloads.",
  },
  "youtube-finder": {
    title: "YouTube Finder",
    lede: "Look up channels on the same research service the website uses, in a screen built for the desk.",
  },
  "youtube-download": {
    title: "YouTube Downloader",
    lede: "Pick quality, accept the notice, and keep the finished file on this computer.",
  },
  studio: {
    title: "Transform Studio",
    lede: "Record a reaction on this machine, merge it split-screen or picture-in-picture, and save the MP4 locally.",
  },
  account: {
    title: "Account",
    lede: "Balance, history, and password live here. New credits are bought in the Play app.",
  },
};

interface FrameProps {
  session: AppSession;
  current: ScreenId;
  onNavigate(id: ScreenId): void;
  onSignOut(): void;
}

/**
 * The side bar and the six screens. Every screen stays mounted and is only
 * hidden, so a search or download keeps running while another screen shows.
 */
export function Frame({ session, current, onNavigate, onSignOut }: FrameProps) {
  const heading = ScreenHeadings[current];
  const balance = session.credits ? session.credits.balance : session.user.credits;
  const activity = useWorkActivity(ScreenWorkWords);
  // What this frame's screens saved; it goes with the frame at sign-out.
  const savedFiles = useMemo(() => new SavedFileLog(), []);
  const main = useRef<HTMLElement>(null);
  const title = useRef<HTMLHeadingElement>(null);
  const leaveScreen = useScreenPlace(main, title, current);
  const navigate = useCallback(
    (id: ScreenId) => {
      leaveScreen();
      onNavigate(id);
    },
    [leaveScreen, onNavigate],
  );
  useFrameInput(ScreenIds, navigate);
  // Past the eight stops of the side bar, straight to the shown screen.
  const skipToScreen = (event: MouseEvent) => {
    event.preventDefault();
    title.current?.focus();
  };
  return (
    <SavedFileLogContext.Provider value={savedFiles}>
      <div className="app">
        <a className="skip-link" href="#screen-title" onClick={skipToScreen}>
          Skip to the screen
        </a>
        <aside className="side">
          <BrandBlock />
          <nav>
            {NavItems.map((item) => (
              <button
                key={item.id}
                type="button"
                className={item.id === current ? "nav-btn active" : "nav-btn"}
                aria-current={item.id === current ? "page" : undefined}
                onClick={() => navigate(item.id)}
              >
                {item.label}
                <small>{item.hint}</small>
              </button>
            ))}
          </nav>
          <div className="side-foot">
            <span className="muted">Credits</span>
            <div className="side-balance">
              <Balance value={balance} />
              <SavedFilesButton log={savedFiles} screenNames={ScreenNames} />
            </div>
            <p>{session.user.plan}</p>
            <button type="button" className="ghost" onClick={onSignOut}>
              Sign out
            </button>
          </div>
        </aside>
        <main className="main" ref={main}>
          <header className="top">
            <div>
              <h1 id="screen-title" ref={title} tabIndex={-1}>
                {heading.title}
              </h1>
              <p className="lede">{heading.lede}</p>
            </div>
          </header>
          {NavItems.map(({ id, hint, Screen }) => (
            <section key={id} className="screen" hidden={id !== current}>
              {/* Names the work area for screen readers, so the panels' headings follow in order. */}
              <h2 className="visually-hidden">{hint}</h2>
              <ScreenWorkScope activity={activity} screen={id}>
                <Screen session={session} />
              </ScreenWorkScope>
            </section>
          ))}
        </main>
      </div>
    </SavedFileLogContext.Provider>
  );
}

/** The short balance ("2.5K"), with the exact figure as its tooltip and for screen readers. */
function Balance({ value }: { value: unknown }) {
  const exact = typeof value === "number" && Number.isFinite(value) ? `${wholeNumber(value)} credits` : undefined;
  return (
    <strong title={exact}>
      <span aria-hidden={exact ? true : undefined}>{compactCount(value)}</span>
      {exact && <span className="visually-hidden">{exact}</span>}
    </strong>
  );
}

import { useId, useRef, useState, type ReactNode } from "react";
import logoSvg from "../../public/zolt-logo-mark.svg?raw";
import { useOutcomeReport, useProgressReport } from "./workActivity";

export type BannerKind = "warn" | "error" | "ok";

// How a banner is announced as it appears: an error at once (an alert), an outcome when the reader
// pauses (polite). A warning is a standing notice, there from the start, and is only read.
const BannerAnnounced: Record<BannerKind, { role?: "alert"; "aria-live"?: "polite" }> = {
  warn: {},
  error: { role: "alert" },
  ok: { "aria-live": "polite" },
};

/** An "ok" or "error" banner on a work screen is how that screen's work ended. */
export function Banner({ kind = "warn", children }: { kind?: BannerKind; children: ReactNode }) {
  const element = useRef<HTMLDivElement>(null);
  useOutcomeReport(kind === "warn" ? null : element);
  return (
    <div ref={element} className={kind === "warn" ? "banner" : `banner ${kind}`} {...BannerAnnounced[kind]}>
      {children}
    </div>
  );
}

/** A muted sentence that says how a step ended when no banner does. */
export function OutcomeNote({ children }: { children: ReactNode }) {
  const element = useRef<HTMLParagraphElement>(null);
  useOutcomeReport(element);
  return (
    <p ref={element} className="muted" aria-live="polite">
      {children}
    </p>
  );
}

export function EmptyPanel({ title, body }: { title: ReactNode; body: ReactNode }) {
  return (
    <div className="panel">
      <h3>{title}</h3>
      <p className="muted">{body}</p>
    </div>
  );
}

export function VerifyNotice({ verified }: { verified: boolean | undefined }) {
  if (verified === true) return null;
  return (
    <Banner>
      Verify the email or WhatsApp number on this account before a search, download, or merge. Credits stay on the account until
      then.
    </Banner>
  );
}

/**
 * A progress line: the stage sentence with the seconds so far, and a bar; without a percent the
 * bar slides to show work is going on. `live` is false for a line that repeats one already
 * announced.
 */
export function ProgressLine({
  stage,
  elapsed,
  percent,
  live = true,
}: {
  stage: string;
  elapsed?: number;
  percent?: number;
  live?: boolean;
}) {
  const labelId = useId();
  useProgressReport(percent);
  return (
    <div className="progress">
      <div className={percent === undefined ? "progress-head" : "progress-head with-figure"}>
        <span id={labelId}>{elapsed === undefined ? stage : `${stage} ${elapsed}s`}</span>
        <span>{percent === undefined ? "In progress" : `${percent}%`}</span>
      </div>
      <div
        className="progress-track"
        role="progressbar"
        aria-labelledby={labelId}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent ?? 0}
      >
        {percent === undefined ? <i className="indeterminate" /> : <i style={{ width: `${percent}%` }} />}
      </div>
      {live && <StageAnnouncement stage={stage} />}
    </div>
  );
}

/**
 * The stage alone, told to screen readers once as the line appears and once at each new stage.
 * The line itself is no live region: its seconds and percent change all the time, and a browser
 * that reads changed text in a live region would say them at every tick. WebKitGTK says nothing
 * when a live region's text changes, only when an object is added inside it, so each stage is a
 * new paragraph.
 */
function StageAnnouncement({ stage }: { stage: string }) {
  return (
    <div className="visually-hidden" role="status">
      <StageSentence key={stage.replace(/\d+/g, "#")} sentence={stage} />
    </div>
  );
}

/**
 * A figure within the stage's sentence (the creators found so far) changes at every poll: the
 * stage is new when its words are, and until then it keeps the sentence it was told with, so that
 * no browser reads the figure again.
 */
function StageSentence({ sentence }: { sentence: string }) {
  const [told] = useState(sentence);
  return <p>{told}</p>;
}

// The logo is an image of the artwork's own file, as a data URL, so the page needs no request for
// it. It is decoration beside the product name: its empty alternative text says so to the page, and
// aria-hidden to the window's screen reader too, which otherwise reads the artwork's own "ZOLT"
// label from inside the picture.
const logoUrl = `data:image/svg+xml,${encodeURIComponent(logoSvg)}`;

export function LogoMark({ size = 38 }: { size?: number }) {
  return <img className="logo" src={logoUrl} alt="" aria-hidden="true" width={size} height={size} />;
}

export function BrandName() {
  return (
    <strong>
      ZOLT <span className="brand-quarn">Quarn</span>
    </strong>
  );
}

/** The logo, the product name and the "Desktop" caption, as in the side bar and on the sign-in card. */
export function BrandBlock() {
  return (
    <div className="brand">
      <LogoMark />
      <div>
        <BrandName />
        <span>Desktop</span>
      </div>
    </div>
  );
}

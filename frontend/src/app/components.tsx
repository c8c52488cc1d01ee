import { useId, useRef, type ReactNode } from "react";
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
 * A progress label with a bar; without a percent the bar slides to show work is going on. It is a
 * polite live region unless `live` is false, for a line that repeats one already announced.
 */
export function ProgressLine({ label, percent, live = true }: { label: ReactNode; percent?: number; live?: boolean }) {
  const labelId = useId();
  useProgressReport(percent);
  return (
    <div className="progress" {...(live ? { role: "status", "aria-live": "polite" } : {})}>
      <div className={percent === undefined ? "progress-head" : "progress-head with-figure"}>
        <span id={labelId}>{label}</span>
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
    </div>
  );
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

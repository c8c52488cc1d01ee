import { useId, useRef, type ReactNode } from "react";
import logoSvg from "../../public/zolt-logo-mark.svg?raw";
import { useOutcomeReport, useProgressReport } from "./workActivity";

export type BannerKind = "warn" | "error" | "ok";

/** An "ok" or "error" banner on a work screen is how that screen's work ended. */
export function Banner({ kind = "warn", children }: { kind?: BannerKind; children: ReactNode }) {
  const element = useRef<HTMLDivElement>(null);
  useOutcomeReport(kind === "warn" ? null : element);
  return (
    <div ref={element} className={kind === "warn" ? "banner" : `banner ${kind}`}>
      {children}
    </div>
  );
}

/** A muted sentence that says how a step ended when no banner does. */
export function OutcomeNote({ children }: { children: ReactNode }) {
  const element = useRef<HTMLParagraphElement>(null);
  useOutcomeReport(element);
  return (
    <p ref={element} className="muted">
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

/** A progress label with a bar; without a percent the bar slides to show work is going on. */
export function ProgressLine({ label, percent }: { label: ReactNode; percent?: number }) {
  const labelId = useId();
  useProgressReport(percent);
  return (
    <div className="progress" role="status" aria-live="polite">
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

// The logo is drawn inline, not as an <img> of the file: a picture in SVG makes the engine load its XML
// parser and build a document of its own for it, memory the sign-in page would carry from the start.
// The file's title goes, as the logo is decoration beside the product name (and a title would show as a
// tooltip).
const logoViewBox = /viewBox="([^"]*)"/.exec(logoSvg)?.[1];
const logoShapes = logoSvg.replace(/^\s*<svg[^>]*>|<\/svg>\s*$|<title>.*?<\/title>/g, "");

export function LogoMark({ size = 38 }: { size?: number }) {
  return (
    <svg
      className="logo"
      aria-hidden="true"
      width={size}
      height={size}
      viewBox={logoViewBox}
      dangerouslySetInnerHTML={{ __html: logoShapes }}
    />
  );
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

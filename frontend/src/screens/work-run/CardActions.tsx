import { useState, type MouseEvent } from "react";
import { isDesktopShell, openExternalUrl } from "../../bridge/backend";

const CopiedShowMs = 1500;

interface CardActionsProps {
  handle: string;
  url: string;
  openLabel: string;
}

/**
 * Copy the handle, copy the link, open the link. In the window the link goes to the system
 * browser through the shell's opener; in a browser it is an ordinary new-window link.
 */
export function CardActions({ handle, url, openLabel }: CardActionsProps) {
  const [note, setNote] = useState("");

  function copy(text: string, done: string) {
    return () => {
      navigator.clipboard.writeText(text).then(
        () => setNote(done),
        () => setNote("Could not copy."),
      );
      setTimeout(() => setNote(""), CopiedShowMs);
    };
  }

  function open(event: MouseEvent<HTMLAnchorElement>) {
    if (!isDesktopShell()) return;
    event.preventDefault();
    openExternalUrl(url).catch(() => setNote("Could not open the browser."));
  }

  return (
    <div className="card-actions row">
      {handle && (
        <button type="button" className="ghost" aria-label={`Copy handle ${handle}`} onClick={copy(handle, "Handle copied.")}>
          Copy handle
        </button>
      )}
      {url && (
        <button
          type="button"
          className="ghost"
          aria-label={handle ? `Copy link of ${handle}` : undefined}
          onClick={copy(url, "Link copied.")}
        >
          Copy link
        </button>
      )}
      {url && (
        <a href={url} target="_blank" rel="noreferrer" onClick={open}>
          {openLabel}
        </a>
      )}
      {note && (
        <span className="muted" role="status">
          {note}
        </span>
      )}
    </div>
  );
}

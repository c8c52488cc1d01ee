import { useEffect, useId, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { isDesktopShell, savedFileExists } from "../bridge/backend";
import { clockTime } from "../wording";
import { SavedFileActions } from "./SavedFileActions";
import { useSavedFiles, type SavedFile, type SavedFileLog } from "./savedFiles";
import "./SavedFilesList.css";

/**
 * Which of `files` are still where they were saved, by id; asked of the desktop program whenever
 * the list shows and whenever the window comes back into focus (the user may have moved a file
 * meanwhile). The browser cannot tell, so there every file counts as present.
 */
function useStillThere(files: readonly SavedFile[], watching: boolean): ReadonlyMap<number, boolean> {
  const [present, setPresent] = useState<ReadonlyMap<number, boolean>>(new Map());
  useEffect(() => {
    if (!watching || !isDesktopShell()) return;
    let current = true;
    const check = () => {
      void Promise.all(
        files.map(async (file) => {
          try {
            return [file.id, await savedFileExists(file.path)] as const;
          } catch {
            return [file.id, true] as const; // an unanswered question hides nothing
          }
        }),
      ).then((answers) => {
        if (current) setPresent(new Map(answers));
      });
    };
    check();
    window.addEventListener("focus", check);
    return () => {
      current = false;
      window.removeEventListener("focus", check);
    };
  }, [files, watching]);
  return present;
}

interface SavedFilesProps {
  log: SavedFileLog;
  /** Each screen's name, by id, as the side bar shows it. */
  screenNames: Readonly<Record<string, string>>;
}

/**
 * "Saved files" with their count, for the side bar, and the list it opens over the screen. Esc or
 * "Close" closes the list and puts the focus back on the button.
 */
export function SavedFilesButton({ log, screenNames }: SavedFilesProps) {
  const files = useSavedFiles(log);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const close = () => {
    setOpen(false);
    button.current?.focus();
  };
  return (
    <>
      <button
        ref={button}
        type="button"
        className="saved-files-btn"
        aria-expanded={open}
        onClick={() => (open ? close() : setOpen(true))}
      >
        Saved files <span className="saved-count">{files.length}</span>
      </button>
      {/* Outside the side bar, whose dark styles would reach the list's buttons. */}
      {open && createPortal(<SavedFilesPanel files={files} screenNames={screenNames} onClose={close} />, document.body)}
    </>
  );
}

function SavedFilesPanel({
  files,
  screenNames,
  onClose,
}: {
  files: readonly SavedFile[];
  screenNames: Readonly<Record<string, string>>;
  onClose(): void;
}) {
  const headingId = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const present = useStillThere(files, true);
  useEffect(() => heading.current?.focus(), []);
  return (
    <div
      className="saved-files panel stack"
      role="dialog"
      aria-labelledby={headingId}
      onKeyDown={(event) => {
        if (event.key === "Escape") onClose();
      }}
    >
      <div className="row">
        <h3 id={headingId} ref={heading} tabIndex={-1} className="grow">
          Saved files
        </h3>
        <button type="button" className="ghost" onClick={onClose}>
          Close
        </button>
      </div>
      {files.length === 0 ? (
        <p className="muted">Files you download, merge or export while ZOLT Quarn is open are listed here.</p>
      ) : (
        <ol className="saved-files-rows">
          {files.map((file) => {
            const gone = present.get(file.id) === false;
            return (
              <li key={file.id} className={gone ? "saved-file gone" : "saved-file"}>
                <strong className="saved-file-name" title={file.path}>
                  {file.name}
                </strong>
                <span className="muted">
                  {screenNames[file.screen] ?? file.screen} · {clockTime(file.savedAt)}
                  {gone && " · Moved or deleted"}
                </span>
                {!gone && <SavedFileActions path={file.path} canOpen={file.video} />}
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}

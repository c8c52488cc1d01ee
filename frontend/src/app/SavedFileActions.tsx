import { useState } from "react";
import { isDesktopShell, openSavedFile, revealSavedFile } from "../bridge/backend";

// The program's own sentences: the desktop's reason (GLib's text, in its words) means nothing here.
const FolderNotOpened = "The folder could not be opened.";
const FileNotOpened = "The file could not be opened.";

/**
 * The buttons beside a saved file's path: the file manager with the file
 * selected, and (for videos) the system's default player. Only the desktop
 * shell can reach local files, so the browser path shows nothing. A failure
 * shows as an error beside them, inside the green saved banner or not.
 */
export function SavedFileActions({ path, canOpen = true }: { path: string; canOpen?: boolean }) {
  const [failure, setFailure] = useState("");
  if (!isDesktopShell()) return null;
  const run = (action: (path: string) => Promise<unknown>, failed: string) => () => {
    setFailure("");
    action(path).catch(() => setFailure(failed));
  };
  return (
    // The buttons are not part of the outcome the banner announces: adding them says nothing more.
    <span className="saved-actions" aria-live="off">
      <button type="button" className="ghost" onClick={run(revealSavedFile, FolderNotOpened)}>
        Show in folder
      </button>
      {canOpen && (
        <button type="button" className="ghost" onClick={run(openSavedFile, FileNotOpened)}>
          Open
        </button>
      )}
      {failure && (
        <span className="action-failed" role="alert">
          {failure}
        </span>
      )}
    </span>
  );
}

import { useState } from "react";
import { isDesktopShell, openSavedFile, revealSavedFile } from "../bridge/backend";
import { thrownMessage } from "../wording";

const ActionFailed = "That did not work. Try again.";

/**
 * The buttons beside a saved file's path: the file manager with the file
 * selected, and (for videos) the system's default player. Only the desktop
 * shell can reach local files, so the browser path shows nothing.
 */
export function SavedFileActions({ path, canOpen = true }: { path: string; canOpen?: boolean }) {
  const [failure, setFailure] = useState("");
  if (!isDesktopShell()) return null;
  const run = (action: (path: string) => Promise<unknown>) => () => {
    setFailure("");
    action(path).catch((reason: unknown) => setFailure(thrownMessage(reason, ActionFailed)));
  };
  return (
    <span className="saved-actions">
      <button type="button" className="ghost" onClick={run(revealSavedFile)}>
        Show in folder
      </button>
      {canOpen && (
        <button type="button" className="ghost" onClick={run(openSavedFile)}>
          Open
        </button>
      )}
      {failure && <span role="alert">{failure}</span>}
    </span>
  );
}

import { createContext, useCallback, useContext, useSyncExternalStore } from "react";
import { useScreenId } from "./workActivity";

/** One file the program saved while this frame was open. */
export interface SavedFile {
  id: number;
  /** The full path (desktop program) or the download's name (browser). */
  path: string;
  name: string;
  /** The screen that saved it, by id. */
  screen: string;
  savedAt: Date;
  /** Videos may be opened with the system's player; exported tables only shown in their folder. */
  video: boolean;
}

/** The last component of a path in either separator style. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/).filter((part) => part !== "");
  return parts.at(-1) ?? path;
}

/** The files saved since the frame opened, newest first. Kept in memory only. */
export class SavedFileLog {
  private files: readonly SavedFile[] = [];
  private nextId = 1;
  private readonly listeners = new Set<() => void>();

  add(path: string, screen: string, video: boolean, savedAt = new Date()): void {
    const file = { id: this.nextId++, path, name: fileNameOf(path), screen, savedAt, video };
    this.files = [file, ...this.files];
    for (const listener of [...this.listeners]) listener();
  }

  readonly list = (): readonly SavedFile[] => this.files;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

export const SavedFileLogContext = createContext<SavedFileLog | null>(null);

/** The saved files, newest first, redrawn as files are added. */
export function useSavedFiles(log: SavedFileLog): readonly SavedFile[] {
  return useSyncExternalStore(log.subscribe, log.list);
}

/** Notes a file the caller's screen saved; does nothing outside the frame. */
export function useNoteSavedFile(): (path: string, video: boolean) => void {
  const log = useContext(SavedFileLogContext);
  const screen = useScreenId();
  return useCallback(
    (path: string, video: boolean) => {
      if (log && screen && path) log.add(path, screen, video);
    },
    [log, screen],
  );
}

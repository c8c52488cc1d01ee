import { useEffect } from "react";

/** The event the desktop program sends when the user clicks a notification of a screen's work. */
export const ShowScreenEvent = "zolt-quarn-show-screen";

/** The screen Ctrl+1 … Ctrl+N picks, in side-bar order; none for any other key. */
export function shortcutScreen<Id>(
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "altKey" | "shiftKey" | "metaKey">,
  ids: readonly Id[],
): Id | undefined {
  if (!event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return undefined;
  if (!/^[1-9]$/.test(event.key)) return undefined;
  return ids[Number(event.key) - 1];
}

/**
 * The frame's window-wide input: Ctrl+1 … Ctrl+6 and notification clicks pick a screen, and a
 * file or link dropped where no screen takes it is ignored instead of replacing the page.
 */
export function useFrameInput<Id extends string>(ids: readonly Id[], onNavigate: (id: Id) => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const id = shortcutScreen(event, ids);
      if (id === undefined) return;
      event.preventDefault();
      onNavigate(id);
    };
    const onShow = (event: Event) => {
      const id = (event as CustomEvent<unknown>).detail;
      if (ids.includes(id as Id)) onNavigate(id as Id);
    };
    const keepPage = (event: DragEvent) => event.preventDefault();
    window.addEventListener("keydown", onKey);
    window.addEventListener(ShowScreenEvent, onShow);
    window.addEventListener("dragover", keepPage);
    window.addEventListener("drop", keepPage);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener(ShowScreenEvent, onShow);
      window.removeEventListener("dragover", keepPage);
      window.removeEventListener("drop", keepPage);
    };
  }, [ids, onNavigate]);
}

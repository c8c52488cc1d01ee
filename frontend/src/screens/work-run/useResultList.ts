import { useCallback, useRef, useState } from "react";

/**
 * A result list in state, with a ref that holds the newest list at once: a new search merges into
 * the list on screen when it starts, whatever render it was started from.
 */
export function useResultList<T>() {
  const [rows, setRows] = useState<T[]>([]);
  const latest = useRef(rows);
  const show = useCallback((next: T[]) => {
    latest.current = next;
    setRows(next);
  }, []);
  return { rows, latest, show };
}

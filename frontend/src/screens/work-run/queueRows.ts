/** One link of the download queue and where its download stands. */
export interface QueueRow<R> {
  id: number;
  link: string;
  /** The choices it was added with, as a short label ("Original video"). */
  detail: string;
  request: R;
  state: "waiting" | "running" | "saved" | "failed" | "cancelled";
  stage: string;
  percent?: number;
  error: string;
  savedPath: string;
}

export type LinkCheck<R> = { ok: true; request: R } | { ok: false; message: string };

export interface SortedLinks<R> {
  accepted: { link: string; request: R }[];
  refused: { link: string; message: string }[];
}

/** Each link through the screen's own check, in the order given. */
export function sortLinks<R>(links: readonly string[], check: (link: string) => LinkCheck<R>): SortedLinks<R> {
  const sorted: SortedLinks<R> = { accepted: [], refused: [] };
  for (const link of links) {
    const checked = check(link);
    if (checked.ok) sorted.accepted.push({ link, request: checked.request });
    else sorted.refused.push({ link, message: checked.message });
  }
  return sorted;
}

/** The error banner for refused links: each distinct sentence once, then how many were left out. */
export function refusalText(refused: SortedLinks<unknown>["refused"]): string {
  if (refused.length === 0) return "";
  const sentences = [...new Set(refused.map((entry) => entry.message))];
  const count = refused.length === 1 ? "1 link was not queued." : `${refused.length} links were not queued.`;
  return [...sentences, count].join(" ");
}

/** A row that has not started, or was cancelled, can be taken out; a running one is cancelled instead. */
export function withoutRow<R>(rows: readonly QueueRow<R>[], id: number): QueueRow<R>[] {
  return rows.filter((row) => row.id !== id || (row.state !== "waiting" && row.state !== "cancelled"));
}

/** A failed or cancelled row waits again, with the request and choices it was added with, in its place. */
export function retried<R>(rows: readonly QueueRow<R>[], id: number): QueueRow<R>[] {
  return rows.map((row) =>
    row.id === id && (row.state === "failed" || row.state === "cancelled")
      ? { ...row, state: "waiting", stage: "", percent: undefined, error: "", savedPath: "" }
      : row,
  );
}

export function withoutFinished<R>(rows: readonly QueueRow<R>[]): QueueRow<R>[] {
  return rows.filter((row) => row.state === "waiting" || row.state === "running");
}

export function updateRow<R>(rows: readonly QueueRow<R>[], id: number, change: Partial<QueueRow<R>>): QueueRow<R>[] {
  return rows.map((row) => (row.id === id ? { ...row, ...change } : row));
}

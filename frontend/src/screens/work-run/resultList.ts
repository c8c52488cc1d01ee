/** Lower case without accents, so that a filter typed "zoe" finds "Zoë". */
export function foldText(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

/**
 * What the filter looks through in each row: its texts joined and folded, worked out the first time a
 * row is asked for and kept while the row lives. Folding every row's texts again on each keystroke
 * took most of a keystroke's time with thousands of rows. A new report of a search brings new row
 * objects, which are folded anew, and the old ones are let go with their list.
 */
export function foldedTexts<T extends object>(textsOf: (row: T) => string[]): (row: T) => string {
  const folded = new WeakMap<T, string>();
  return (row) => {
    let text = folded.get(row);
    if (text === undefined) {
      text = foldText(textsOf(row).join("\n"));
      folded.set(row, text);
    }
    return text;
  };
}

export interface OrderOptions<T> {
  /** The figure to sort by, biggest first; none keeps the service's order. */
  figureOf?: (row: T) => number | undefined;
  /** What the filter looks through: the texts a card shows, joined and folded (see `foldedTexts`). */
  filterTextOf: (row: T) => string;
  /** The filter box as typed; every word must be found somewhere in the card's texts. */
  query: string;
}

/**
 * The cards to show: the service's list narrowed by the filter and, when a figure is chosen,
 * sorted by it, biggest first. Rows without the figure go last; equal figures keep the service's
 * order. The list given is never changed, so a search can keep merging into it.
 */
export function orderedRows<T>(rows: readonly T[], { figureOf, filterTextOf, query }: OrderOptions<T>): T[] {
  const words = foldText(query).split(/\s+/).filter(Boolean);
  const shown =
    words.length === 0
      ? [...rows]
      : rows.filter((row) => {
          const texts = filterTextOf(row);
          return words.every((word) => texts.includes(word));
        });
  if (!figureOf) return shown;
  const figures = new Map(shown.map((row) => [row, figureOf(row)]));
  // Array.prototype.sort is stable, so ties keep the service's order.
  return shown.sort((a, b) => {
    const fa = figures.get(a);
    const fb = figures.get(b);
    if (fa === undefined || fb === undefined) return (fa === undefined ? 1 : 0) - (fb === undefined ? 1 : 0);
    return fb - fa;
  });
}

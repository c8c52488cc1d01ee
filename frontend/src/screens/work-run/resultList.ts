/** Lower case without accents, so that a filter typed "zoe" finds "Zoë". */
export function foldText(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
}

export interface OrderOptions<T> {
  /** The figure to sort by, biggest first; none keeps the service's order. */
  figureOf?: (row: T) => number | undefined;
  /** What the filter looks through: the texts a card shows. */
  textsOf: (row: T) => string[];
  /** The filter box as typed; every word must be found somewhere in the card's texts. */
  query: string;
}

/**
 * The cards to show: the service's list narrowed by the filter and, when a figure is chosen,
 * sorted by it, biggest first. Rows without the figure go last; equal figures keep the service's
 * order. The list given is never changed, so a search can keep merging into it.
 */
export function orderedRows<T>(rows: readonly T[], { figureOf, textsOf, query }: OrderOptions<T>): T[] {
  const words = foldText(query).split(/\s+/).filter(Boolean);
  const shown =
    words.length === 0
      ? [...rows]
      : rows.filter((row) => {
          const texts = foldText(textsOf(row).join("\n"));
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

import { useWindowVirtualizer, type Virtualizer } from "@tanstack/react-virtual";
import { Fragment, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";

/**
 * Up to this many cards are all in the page. Past it only the grid rows near the view are: thousands
 * of cards made every filter keystroke, sort and return to the screen lay out and paint them all,
 * for a second or more each. A windowed list holds about as many on a large screen, and a keystroke
 * that narrows thousands of rows to a couple of hundred cards built them all at once, for 40-60 ms in
 * the window.
 */
export const WindowedFrom = 100;
// A card's height before it is measured (a creator card with its niche line), and the rows drawn
// beyond the view on each side, so that scrolling a little shows cards that are already there.
const EstimatedRowPx = 210;
const OverscanRows = 4;

interface GridLayout {
  columns: number;
  gap: number;
  /** The grid's top in the document, where its first row starts for the window's scroll. */
  top: number;
}

/**
 * The columns, gap and place of the grid as the style sheet lays it out. A hidden screen lays out
 * nothing, so its grid keeps what it last measured until it shows again.
 */
function useGridLayout(grid: RefObject<HTMLDivElement | null>, active: boolean): GridLayout {
  const [layout, setLayout] = useState<GridLayout>({ columns: 1, gap: 0, top: 0 });
  useLayoutEffect(() => {
    const element = grid.current;
    if (!active || !element) return;
    const measure = () => {
      if (element.offsetWidth === 0) return;
      const style = getComputedStyle(element);
      const next = {
        columns: Math.max(1, style.gridTemplateColumns.split(" ").filter(Boolean).length),
        gap: parseFloat(style.rowGap) || 0,
        top: element.getBoundingClientRect().top + window.scrollY,
      };
      setLayout((now) => (now.columns === next.columns && now.gap === next.gap && Math.abs(now.top - next.top) < 1 ? now : next));
    };
    measure();
    // A resize of the grid comes with a new width (columns), a screen that shows again, or content
    // above it that grew (its top).
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    observer.observe(document.body);
    return () => observer.disconnect();
  });
  return layout;
}

/**
 * Tells the virtualizer the height of each grid row in the page: a row is as tall as its tallest
 * card and every card of it stretches to that, so the first card's height is the row's.
 */
function measureRows(grid: HTMLDivElement, virtualizer: Virtualizer<Window, Element>, firstRow: number, columns: number) {
  const cards = [...grid.children].filter((child) => !child.classList.contains("card-spacer"));
  for (let at = 0; at < cards.length; at += columns) {
    const height = (cards[at] as HTMLElement).offsetHeight;
    if (height > 0) virtualizer.resizeItem(firstRow + at / columns, height);
  }
}

interface CardGridProps<T> {
  shown: readonly T[];
  keyOf(row: T): string;
  card(row: T): ReactNode;
}

/**
 * The cards of a result list in the style sheet's grid, in list order. Up to `WindowedFrom` cards all
 * of them are in the page; past that the rows outside the view are stood in for by two spacers of
 * their height, and the cards stay direct children of the grid, so they look and line up the same.
 */
export function CardGrid<T>({ shown, keyOf, card }: CardGridProps<T>) {
  const grid = useRef<HTMLDivElement>(null);
  const windowed = shown.length > WindowedFrom;
  const layout = useGridLayout(grid, windowed);
  const columns = layout.columns;
  const virtualizer = useWindowVirtualizer({
    count: windowed ? Math.ceil(shown.length / columns) : 0,
    estimateSize: () => EstimatedRowPx,
    gap: layout.gap,
    overscan: OverscanRows,
    scrollMargin: layout.top,
  });
  const rows = virtualizer.getVirtualItems();
  const firstRow = windowed && rows.length > 0 ? rows[0].index : 0;
  const from = windowed ? firstRow * columns : 0;
  const to = windowed
    ? rows.length > 0
      ? Math.min(shown.length, (rows[rows.length - 1].index + 1) * columns)
      : 0
    : shown.length;
  // Each spacer stands for its rows and the gaps between them; the grid puts one more gap beside it.
  const above = windowed && rows.length > 0 ? rows[0].start - layout.top - layout.gap : 0;
  const below =
    windowed && rows.length > 0 ? virtualizer.getTotalSize() - (rows[rows.length - 1].end - layout.top) - layout.gap : 0;

  useLayoutEffect(() => {
    if (windowed && grid.current) measureRows(grid.current, virtualizer, firstRow, columns);
  });

  return (
    <div ref={grid} className="grid cards">
      {above > 0 && <div className="card-spacer" aria-hidden="true" style={{ height: above }} />}
      {shown.slice(from, to).map((row) => (
        <Fragment key={keyOf(row)}>{card(row)}</Fragment>
      ))}
      {below > 0 && <div className="card-spacer" aria-hidden="true" style={{ height: below }} />}
    </div>
  );
}

import { memo, useMemo, type ReactNode } from "react";
import { CardGrid } from "./CardGrid";
import { ResultTools, useResultOrder, type CsvTable, type SortChoice } from "./ResultTools";
import { rowKeys } from "../../wording";
import "./ResultCards.css";

interface ResultCardsProps<T> {
  rows: readonly T[];
  choices: readonly SortChoice<T>[];
  /** The texts the filter looks through; a function that stays the same between renders. */
  textsOf(row: T): string[];
  /** The file name's prefix of an export, for example "tiktok-creators". */
  exportPrefix: string;
  table(shown: readonly T[]): CsvTable;
  /** The row's identity; a function that stays the same between renders. */
  keyOf(row: T): string;
  /** One card; a function that stays the same between renders, so a screen's tick redraws no card. */
  card(row: T): ReactNode;
}

/**
 * A result list as cards, with sort, filter and export above them once there is any. Sorting and
 * filtering only change what is shown; a running search keeps merging into `rows`. It draws again only
 * when one of its props changes, so the rest of a screen redraws without it.
 */
function ResultCardList<T extends object>({ rows, choices, textsOf, exportPrefix, table, keyOf, card }: ResultCardsProps<T>) {
  const order = useResultOrder(rows, choices, textsOf);
  const keys = useMemo(() => rowKeys(rows, keyOf), [rows, keyOf]);
  const keyOfShown = (row: T) => keys.get(row) ?? keyOf(row);
  return (
    <>
      {rows.length > 0 && (
        <ResultTools choices={choices} order={order} totalCount={rows.length} exportPrefix={exportPrefix} table={table} />
      )}
      {order.shown.length > 0 && <CardGrid shown={order.shown} keyOf={keyOfShown} card={card} />}
    </>
  );
}

export const ResultCards = memo(ResultCardList) as typeof ResultCardList;

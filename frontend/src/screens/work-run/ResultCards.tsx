import { Fragment, type ReactNode } from "react";
import { ResultTools, useResultOrder, type CsvTable, type SortChoice } from "./ResultTools";
import "./ResultCards.css";

interface ResultCardsProps<T> {
  rows: readonly T[];
  choices: readonly SortChoice<T>[];
  /** The texts the filter looks through; a function that stays the same between renders. */
  textsOf(row: T): string[];
  /** The file name's prefix of an export, for example "tiktok-creators". */
  exportPrefix: string;
  table(shown: readonly T[]): CsvTable;
  keyOf(row: T): string;
  card(row: T): ReactNode;
}

/**
 * A result list as cards, with sort, filter and export above them once there is any. Sorting and
 * filtering only change what is shown; a running search keeps merging into `rows`.
 */
export function ResultCards<T>({ rows, choices, textsOf, exportPrefix, table, keyOf, card }: ResultCardsProps<T>) {
  const order = useResultOrder(rows, choices, textsOf);
  return (
    <>
      {rows.length > 0 && (
        <ResultTools choices={choices} order={order} totalCount={rows.length} exportPrefix={exportPrefix} table={table} />
      )}
      {order.shown.length > 0 && (
        <div className="grid cards">
          {order.shown.map((row, index) => (
            <Fragment key={`${index}:${keyOf(row)}`}>{card(row)}</Fragment>
          ))}
        </div>
      )}
    </>
  );
}

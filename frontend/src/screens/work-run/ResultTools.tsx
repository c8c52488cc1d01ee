import { createContext, useContext, useEffect, useMemo, useState, type RefObject } from "react";
import { Banner } from "../../app/components";
import { exportCsv } from "../../app/csv";
import { SavedFileActions } from "../../app/SavedFileActions";
import { useNoteSavedFile } from "../../app/savedFiles";
import { thrownMessage } from "../../wording";
import { foldedTexts, orderedRows } from "./resultList";

export interface SortChoice<T> {
  value: string;
  label: string;
  figureOf?: (row: T) => number | undefined;
}

export interface CsvTable {
  header: string[];
  rows: string[][];
}

const CouldNotExport = "Could not save the CSV file.";

/**
 * Where the result counter leaves the words it shows ("30 shown"), so that a finder can tell a
 * screen reader how a search ended in the counter's own words; empty while no counter shows.
 */
export const CounterWords = createContext<RefObject<string> | null>(null);

function useCounterWords(counted: string) {
  const words = useContext(CounterWords);
  useEffect(() => {
    if (!words) return;
    words.current = counted;
    return () => {
      words.current = "";
    };
  }, [words, counted]);
}

export interface ResultOrder<T> {
  shown: T[];
  sort: string;
  setSort(value: string): void;
  query: string;
  setQuery(text: string): void;
}

/** The sort order and filter text of a result list, and the cards they leave on screen. */
export function useResultOrder<T extends object>(
  rows: readonly T[],
  choices: readonly SortChoice<T>[],
  textsOf: (row: T) => string[],
): ResultOrder<T> {
  const [sort, setSort] = useState(choices[0].value);
  const [query, setQuery] = useState("");
  const figureOf = choices.find((choice) => choice.value === sort)?.figureOf;
  const filterTextOf = useMemo(() => foldedTexts(textsOf), [textsOf]);
  const shown = useMemo(() => orderedRows(rows, { figureOf, filterTextOf, query }), [rows, figureOf, filterTextOf, query]);
  return { shown, sort, setSort, query, setQuery };
}

interface ResultToolsProps<T> {
  choices: readonly SortChoice<T>[];
  order: ResultOrder<T>;
  totalCount: number;
  /** The file name's prefix, for example "tiktok-creators". */
  exportPrefix: string;
  /** The shown cards as a table, read when the user exports. */
  table(shown: readonly T[]): CsvTable;
}

/** Sort, filter and "Export CSV" above a result list, with the outcome of the last export. */
export function ResultTools<T>(props: ResultToolsProps<T>) {
  const { choices, order, totalCount, exportPrefix, table } = props;
  const shownCount = order.shown.length;
  const [exporting, setExporting] = useState(false);
  const [savedPath, setSavedPath] = useState("");
  const [error, setError] = useState("");
  const noteSaved = useNoteSavedFile();

  async function exportShown() {
    setExporting(true);
    setSavedPath("");
    setError("");
    try {
      const { header, rows } = table(order.shown);
      const path = await exportCsv(exportPrefix, header, rows);
      setSavedPath(path);
      noteSaved(path, false);
    } catch (reason) {
      setError(thrownMessage(reason, CouldNotExport));
    } finally {
      setExporting(false);
    }
  }

  const counted = shownCount === totalCount ? `${totalCount} shown` : `${shownCount} of ${totalCount} shown`;
  useCounterWords(counted);
  return (
    <div className="result-tools stack">
      <div className="row">
        <label>
          Sort by
          <select aria-label="Sort by" value={order.sort} onChange={(event) => order.setSort(event.target.value)}>
            {choices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        <label className="grow">
          Filter
          <input
            aria-label="Filter"
            type="search"
            value={order.query}
            placeholder="Name, handle or text"
            onChange={(event) => order.setQuery(event.target.value)}
          />
        </label>
        <span className="pill">{counted}</span>
        <button type="button" className="ghost" disabled={exporting || shownCount === 0} onClick={exportShown}>
          Export CSV
        </button>
      </div>
      {error && <Banner kind="error">{error}</Banner>}
      {savedPath && (
        <Banner kind="ok">
          Saved {savedPath}
          <SavedFileActions path={savedPath} canOpen={false} />
        </Banner>
      )}
    </div>
  );
}

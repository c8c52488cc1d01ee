import Papa from "papaparse";
import { saveTextFile } from "../bridge/backend";
import { timestampedName } from "../wording";

/** Spreadsheet programs read a UTF-8 file as UTF-8 only when it starts with the byte-order mark. */
const ByteOrderMark = "\uFEFF";

// A cell that a spreadsheet would run as a formula. Papa's own pattern stops at the first line break
// (".*$" without the s flag), so "=cmd\n" would slip through: only the first character counts here.
const FormulaStart = /^[=+\-@\t\r]/;

/**
 * RFC 4180 text of one header line and the rows under it: comma-separated, CRLF line ends, fields
 * with commas, quotes or line breaks quoted, and formula-like cells led by an apostrophe.
 */
export function csvText(header: readonly string[], rows: readonly (readonly string[])[]): string {
  const body = Papa.unparse(
    { fields: [...header], data: rows.map((row) => [...row]) },
    { newline: "\r\n", escapeFormulae: FormulaStart },
  );
  return `${ByteOrderMark}${body}\r\n`;
}

/** Saves the table into Downloads as "prefix-YYYYMMDD-HHMMSS.csv"; resolves to where it went. */
export function exportCsv(prefix: string, header: readonly string[], rows: readonly (readonly string[])[]) {
  return saveTextFile(timestampedName(prefix, new Date(), "csv"), csvText(header, rows), "text/csv");
}

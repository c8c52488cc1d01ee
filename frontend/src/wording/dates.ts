// Each toLocaleString-style call on a Date builds the engine a new date formatter. In WebKit's
// JavaScriptCore that formatter holds about 57 KiB of C memory that the garbage collector does not
// count, so it is only freed at a collection that nothing hurries: re-rendering the credit history
// (one date per ledger entry, and the ledger grows with every search and download) took the web
// process's memory up by hundreds of MiB over a long session. A formatter made once, on first use,
// and reused gives the same text for a fraction of that.

let ledgerFormat: Intl.DateTimeFormat | undefined;
let clockFormat: Intl.DateTimeFormat | undefined;

// A formatter refuses an invalid date that the Date methods write as "Invalid Date": keep that.
function formatted(format: Intl.DateTimeFormat, date: Date): string {
  return Number.isNaN(date.getTime()) ? String(date) : format.format(date);
}

/** Date and time in the user's locale, as `date.toLocaleString()` writes it. */
export function ledgerTime(date: Date): string {
  // The options toLocaleString() takes when it is given none.
  ledgerFormat ??= new Intl.DateTimeFormat(undefined, {
    year: "numeric",
    month: "numeric",
    day: "numeric",
    hour: "numeric",
    minute: "numeric",
    second: "numeric",
  });
  return formatted(ledgerFormat, date);
}

/** The hour and minute, such as "3:07 PM". */
export function clockTime(date: Date): string {
  clockFormat ??= new Intl.DateTimeFormat("en-US", { hour: "numeric", minute: "2-digit" });
  return formatted(clockFormat, date);
}

import type { ClipboardEvent } from "react";

/** The links in a field: separated by spaces or line breaks. */
export function splitLinks(text: string): string[] {
  return text.split(/\s+/).filter(Boolean);
}

/**
 * A one-line field drops the line breaks of pasted text, which would glue links pasted one per
 * line together; this pastes them with a space between instead.
 */
export function pasteLinksAsOneLine(value: string, setValue: (next: string) => void) {
  return (event: ClipboardEvent<HTMLInputElement>) => {
    const pasted = event.clipboardData.getData("text");
    if (!/[\r\n]/.test(pasted)) return;
    event.preventDefault();
    const field = event.currentTarget;
    const start = field.selectionStart ?? value.length;
    const end = field.selectionEnd ?? value.length;
    const before = value.slice(0, start);
    const after = value.slice(end);
    // A link already in the field stays a separate link.
    const links = splitLinks(pasted).join(" ");
    setValue(`${before}${/\S$/.test(before) ? " " : ""}${links}${/^\S/.test(after) ? " " : ""}${after}`);
  };
}

import Papa from "papaparse";
import { csvText } from "./csv";

// Spreadsheet programs read the file as UTF-8 only when it starts with this mark.
const ByteOrderMark = "\uFEFF";

describe("csvText", () => {
  it("starts with the byte-order mark and ends every record with CRLF", () => {
    expect(csvText(["Name", "Country"], [["Ayesha", "PK"]])).toBe(`${ByteOrderMark}Name,Country\r\nAyesha,PK\r\n`);
  });

  it.each([
    ["plain", "plain"],
    ["comma", "a,b", '"a,b"'],
    ["quote", 'say "hi"', '"say ""hi"""'],
    ["line feed", "one\ntwo", '"one\ntwo"'],
    ["carriage return and line feed", "one\r\ntwo", '"one\r\ntwo"'],
    ["formula", '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ["formula with a line break", "=1+1\nA", '"\'=1+1\nA"'],
    ["plus", "+92 300", '"\'+92 300"'],
    ["minus", "-5", '"\'-5"'],
    ["at", "@maya", '"\'@maya"'],
    ["tab", "\tx", '"\'\tx"'],
    ["carriage return", "\rx", '"\'\rx"'],
    ["a minus inside", "a-b", "a-b"],
    ["emoji", "Cooking 🍳 daily", "Cooking 🍳 daily"],
    ["right-to-left", "طبخ منزلي", "طبخ منزلي"],
    ["empty", "", ""],
  ])("writes a cell with %s safely", (_name, cell, written = cell) => {
    expect(csvText(["A"], [[cell]])).toBe(`${ByteOrderMark}A\r\n${written}\r\n`);
  });

  it("reads back as the same table, less the apostrophes that disarm formulas", () => {
    const rows = [
      ['Zoë, the "chef"', "@zoe", "line\nbreak", "😀", "עברית"],
      ["", "=SUM(A1)", "ok", "1.5K", "PK"],
    ];
    const parsed = Papa.parse<string[]>(csvText(["a", "b", "c", "d", "e"], rows).slice(1), {
      skipEmptyLines: true,
    });
    expect(parsed.errors).toEqual([]);
    expect(parsed.data).toEqual([
      ["a", "b", "c", "d", "e"],
      ['Zoë, the "chef"', "'@zoe", "line\nbreak", "😀", "עברית"],
      ["", "'=SUM(A1)", "ok", "1.5K", "PK"],
    ]);
  });
});

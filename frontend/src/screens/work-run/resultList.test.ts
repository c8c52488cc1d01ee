import { describe, expect, it, vi } from "vitest";
import { foldedTexts, orderedRows } from "./resultList";

interface Row {
  name: string;
  niche: string;
  score?: number;
}

const rows: Row[] = [
  { name: "Zoë Bakes", niche: "Baking", score: 10 },
  { name: "Ali Cooks", niche: "Cooking in Lahore", score: 30 },
  { name: "Sara", niche: "Street food" },
  { name: "Omar Grills", niche: "Cooking outdoors", score: 30 },
];
const names = (shown: Row[]) => shown.map((row) => row.name);

describe("orderedRows", () => {
  it.each<[string, string, ((row: Row) => number | undefined) | undefined, string[]]>([
    ["every row in the service's order without a filter", "  ", undefined, rows.map((row) => row.name)],
    ["a word typed without its accent", "zoe", undefined, ["Zoë Bakes"]],
    ["a word in any case, in any of the texts", "COOKING", undefined, ["Ali Cooks", "Omar Grills"]],
    ["only rows with every word, across texts", "cooking lahore ali", undefined, ["Ali Cooks"]],
    ["part of a word", "ook", undefined, ["Ali Cooks", "Omar Grills"]],
    [
      "biggest figure first, ties in the service's order, rows without one last",
      "",
      (row) => row.score,
      ["Ali Cooks", "Omar Grills", "Zoë Bakes", "Sara"],
    ],
    ["the filter and the sort together", "oo", (row) => row.score, ["Ali Cooks", "Omar Grills", "Sara"]],
  ])("shows %s", (_case, query, figureOf, expected) => {
    const shown = orderedRows(rows, { figureOf, filterTextOf: foldedTexts((row: Row) => [row.name, row.niche]), query });
    expect(names(shown)).toEqual(expected);
  });

  it("leaves the list it was given as it was", () => {
    const given = [...rows];
    orderedRows(given, { figureOf: (row) => row.score, filterTextOf: foldedTexts((row: Row) => [row.name]), query: "a" });
    expect(given).toEqual(rows);
  });
});

describe("foldedTexts", () => {
  it("reads a row's texts once however often it is asked, and a new row of the same content anew", () => {
    const textsOf = vi.fn((row: Row) => [row.name, row.niche]);
    const filterTextOf = foldedTexts(textsOf);
    for (const query of ["c", "co", "coo", ""]) orderedRows(rows, { filterTextOf, query });
    expect(textsOf).toHaveBeenCalledTimes(rows.length);
    expect(filterTextOf(rows[0])).toBe("zoe bakes\nbaking");

    const reported = { ...rows[0], niche: "Pastry" };
    expect(filterTextOf(reported)).toBe("zoe bakes\npastry");
    expect(textsOf).toHaveBeenCalledTimes(rows.length + 1);
  });
});

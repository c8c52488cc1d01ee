// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import Papa from "papaparse";
import { advance } from "../../test/clock";
import { fakeService } from "../../test/fakeService";
import { CardActions } from "./CardActions";
import { WindowedFrom } from "./CardGrid";
import { ResultCards } from "./ResultCards";
import type { CsvTable, SortChoice } from "./ResultTools";

interface Row {
  id: string;
  name: string;
  score: number;
}

// Far more rows than the page holds at once; the last ones have the highest scores.
const Count = WindowedFrom * 4;
const rows: Row[] = Array.from({ length: Count }, (_, i) => ({ id: `r${i}`, name: `Creator ${i}`, score: i }));
const choices: SortChoice<Row>[] = [
  { value: "service", label: "Service order" },
  { value: "score", label: "Highest score", figureOf: (row) => row.score },
];
const textsOf = (row: Row) => [row.name];
const table = (shown: readonly Row[]): CsvTable => ({ header: ["Name"], rows: shown.map((row) => [row.name]) });
const keyOf = (row: Row) => row.id;
const card = (row: Row) => (
  <article className="card">
    <h3>{row.name}</h3>
    <CardActions handle={`@${row.id}`} url="" openLabel="Open" />
  </article>
);

const titles = () => screen.queryAllByRole("heading").map((heading) => heading.textContent);

function scrollTo(y: number) {
  Object.defineProperty(window, "scrollY", { value: y, configurable: true });
  act(() => {
    window.dispatchEvent(new Event("scroll"));
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  // jsdom lays nothing out and has no ResizeObserver; the grid then keeps its first measure.
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  vi.useRealTimers();
  scrollTo(0);
  vi.unstubAllGlobals();
});

describe("a long result list", () => {
  function show() {
    render(
      <ResultCards rows={rows} choices={choices} textsOf={textsOf} exportPrefix="rows" table={table} keyOf={keyOf} card={card} />,
    );
  }

  it("holds only the cards near the view, and the cards further down once scrolled there", () => {
    show();
    expect(screen.getByText(`${Count} shown`)).toBeInTheDocument();
    const first = titles();
    expect(first[0]).toBe("Creator 0");
    expect(first.length).toBeLessThan(WindowedFrom);

    scrollTo(1_000_000);
    expect(titles()).toContain(`Creator ${Count - 1}`);
    expect(titles()).not.toContain("Creator 0");
  });

  it("holds only the cards near the view after a filter leaves a couple of hundred of them", () => {
    // Building all of a couple of hundred cards at once made the keystroke that narrowed to them slow.
    const many = Array.from({ length: 1000 }, (_, i) => ({
      id: `m${i}`,
      name: `Creator ${i}${i % 5 ? "" : " bakes"}`,
      score: i,
    }));
    render(
      <ResultCards rows={many} choices={choices} textsOf={textsOf} exportPrefix="rows" table={table} keyOf={keyOf} card={card} />,
    );
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "bakes" } });
    expect(screen.getByText("200 of 1000 shown")).toBeInTheDocument();
    expect(titles()[0]).toBe("Creator 0 bakes");
    expect(titles().length).toBeLessThan(200);
  });

  it("sorts and filters every row, not only those in the page", () => {
    show();
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "score" } });
    expect(titles()[0]).toBe(`Creator ${Count - 1}`);
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: `creator ${Count - 2}` } });
    expect(titles()).toEqual([`Creator ${Count - 2}`]);
    expect(screen.getByText(`1 of ${Count} shown`)).toBeInTheDocument();
  });

  it("reads each row's texts for the filter once, however much is typed", () => {
    const readTexts = vi.fn(textsOf);
    render(
      <ResultCards
        rows={rows}
        choices={choices}
        textsOf={readTexts}
        exportPrefix="rows"
        table={table}
        keyOf={keyOf}
        card={card}
      />,
    );
    for (const typed of ["c", "cr", "creator 1", "cr", ""]) {
      fireEvent.change(screen.getByLabelText("Filter"), { target: { value: typed } });
    }
    expect(readTexts).toHaveBeenCalledTimes(Count);
  });

  it("exports every shown row in the shown order", async () => {
    const service = fakeService(() => ({ status: 200, body: {} }), { save_text_file: () => ({ path: "/d/rows.csv" }) });
    show();
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "score" } });
    fireEvent.click(screen.getByRole("button", { name: "Export CSV" }));
    await advance(0);
    const [{ text }] = service.argsOf("save_text_file") as { text: string }[];
    const exported = Papa.parse<string[]>(text.slice(1), { skipEmptyLines: true }).data;
    expect(exported).toEqual([["Name"], ...[...rows].reverse().map((row) => [row.name])]);
  });

  it("copies from a card far down the list once it is in view", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    show();
    scrollTo(1_000_000);
    const last = screen.getByRole("heading", { name: `Creator ${Count - 1}` }).closest("article")!;
    fireEvent.click(within(last).getByRole("button", { name: `Copy handle @r${Count - 1}` }));
    await advance(0);
    expect(writeText).toHaveBeenCalledWith(`@r${Count - 1}`);
  });
});

// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { FinderResults } from "./FinderParts";
import { ResultCards } from "./ResultCards";
import type { CsvTable, SortChoice } from "./ResultTools";

interface Row {
  id: string;
  name: string;
  score: number;
}

const maya = { id: "c1", name: "Maya Eats", score: 3 };
const omar = { id: "c2", name: "Omar Bakes", score: 9 };
const choices: SortChoice<Row>[] = [
  { value: "service", label: "Service order" },
  { value: "score", label: "Highest score", figureOf: (row) => row.score },
];
const textsOf = (row: Row) => [row.name];
const table = (shown: readonly Row[]): CsvTable => ({ header: ["Name"], rows: shown.map((row) => [row.name]) });
const keyOf = (row: Row) => row.id;
const card = (row: Row) => <article className="card">{row.name}</article>;

interface Search {
  busy: boolean;
  stopped?: boolean;
  failed?: boolean;
  rows?: Row[];
}

function Finder({ busy, stopped = false, failed = false, rows = [] }: Search) {
  return (
    <FinderResults busy={busy} stopped={stopped} failed={failed} empty="No creators matched">
      <ResultCards
        rows={rows}
        choices={choices}
        textsOf={textsOf}
        exportPrefix="creators"
        table={table}
        keyOf={keyOf}
        card={card}
      />
    </FinderResults>
  );
}

/** The polite sentences a screen reader is given inside the results. */
const told = (container: HTMLElement) =>
  [...container.querySelectorAll(".results [aria-live=polite]")].map((element) => element.textContent);

/** A search from its start to `last`, drawn as a screen draws it: first running, then as it is. */
function search(last: Search) {
  const view = render(<Finder busy />);
  view.rerender(<Finder busy rows={last.rows} />);
  view.rerender(<Finder {...last} />);
  return view;
}

describe("how a finder search ended, told to a screen reader", () => {
  it.each<[string, Search, string[]]>([
    ["finished with results: the counter's words", { busy: false, rows: [maya, omar] }, ["2 shown"]],
    ["finished with none: what the empty screen says", { busy: false }, ["No creators matched"]],
    ["stopped: its own note says so", { busy: false, stopped: true, rows: [maya] }, []],
    ["failed: its error banner is an alert", { busy: false, failed: true, rows: [maya] }, []],
    ["still running: the progress line tells the stages", { busy: true, rows: [maya] }, []],
  ])("%s", (_, last, expected) => {
    const { container } = search(last);
    expect(told(container)).toEqual(expected);
  });

  it("says nothing before the first search", () => {
    const { container } = render(<Finder busy={false} />);
    expect(told(container)).toEqual([]);
  });

  it("tells the counter as shown under a filter kept from an earlier search", () => {
    const { container, rerender } = search({ busy: false, rows: [maya, omar] });
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "omar" } });
    rerender(<Finder busy rows={[maya, omar]} />);
    rerender(<Finder busy={false} rows={[maya, omar]} />);
    expect(told(container)).toEqual(["1 of 2 shown"]);
  });

  it("keeps what it told through a later filter or sort, and tells the next search anew", () => {
    const { container, rerender } = search({ busy: false, rows: [maya, omar] });
    const first = container.querySelector(".results [aria-live=polite]");
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "maya" } });
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "score" } });
    expect(screen.getByText("1 of 2 shown")).toBeInTheDocument();
    expect(told(container)).toEqual(["2 shown"]);
    expect(container.querySelector(".results [aria-live=polite]")).toBe(first);

    rerender(<Finder busy rows={[maya, omar]} />);
    expect(told(container)).toEqual([]);
    rerender(<Finder busy={false} rows={[maya, omar]} />);
    expect(told(container)).toEqual(["1 of 2 shown"]);
    expect(container.querySelector(".results [aria-live=polite]")).not.toBe(first);
  });
});

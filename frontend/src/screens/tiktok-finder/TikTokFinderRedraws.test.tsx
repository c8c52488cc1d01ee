// @vitest-environment jsdom
import { fireEvent, render, screen, within } from "@testing-library/react";
import { createElement } from "react";
import { advance } from "../../test/clock";
import { fakeService, inTurn } from "../../test/fakeService";
import { fakeSession } from "../../test/fakeSession";
import { TikTokFinderScreen } from "./TikTokFinderScreen";
import { progressLine } from "../../test/progressLine";

// Every card the screen draws is counted, so a test can tell which changes draw cards again.
const cardDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock("./CreatorCard", async (original) => {
  const real = await original<typeof import("./CreatorCard")>();
  return {
    CreatorCard: (props: Parameters<typeof real.CreatorCard>[0]) => {
      cardDraws.count += 1;
      return createElement(real.CreatorCard, props);
    },
  };
});

const creator = (id: string, name: string, followerCount: number, niche = "home cooking") => ({
  id,
  username: id,
  displayName: name,
  country: "PK",
  followerCount,
  likesCount: followerCount * 2,
  niche,
});
const rows = [
  creator("ali", "Ali Bakes", 1200),
  creator("zoe", "Zoë Cooks", 950_000),
  creator("omar", "Omar Grills", 40_000, "barbecue"),
];

const cardOf = (name: string) => screen.getByRole("heading", { name }).closest("article");

function startSearch() {
  render(<TikTokFinderScreen session={fakeSession(true)} />);
  fireEvent.change(screen.getByLabelText("Who are you looking for?"), { target: { value: "cooking" } });
  fireEvent.click(screen.getByRole("button", { name: "Search TikTok" }));
}

beforeEach(() => {
  vi.useFakeTimers();
  cardDraws.count = 0;
});
afterEach(() => vi.useRealTimers());

describe("TikTok Finder redraws", () => {
  it("keeps each card's element through sorts, filters and a report with the same creators", async () => {
    const report = (pending: boolean) => ({
      status: 200,
      body: { pending, searchRunId: "r1", partialItems: rows.map((row) => ({ ...row })) },
    });
    fakeService(inTurn(report(true), report(true), report(false)));
    startSearch();
    await advance(0);
    const zoe = cardOf("Zoë Cooks");
    const ali = cardOf("Ali Bakes");

    const changes: [string, () => void][] = [
      ["a sort", () => fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "followers" } })],
      ["a filter", () => fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "cooking" } })],
      ["a cleared filter", () => fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "" } })],
      ["the service's order again", () => fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "service" } })],
    ];
    for (const [what, change] of changes) {
      change();
      expect(cardOf("Zoë Cooks"), what).toBe(zoe);
    }
    expect(cardOf("Ali Bakes")).toBe(ali);

    // A report whose rows are new objects for the same creators with new figures.
    await advance(1200);
    expect(cardOf("Zoë Cooks")).toBe(zoe);
    expect(cardOf("Ali Bakes")).toBe(ali);
  });

  it("shows repeated creators as cards of their own", async () => {
    const twice = { ...rows[0], displayName: "Ali Again" };
    fakeService(inTurn({ status: 200, body: { pending: false, items: [rows[0], twice, rows[1]] } }));
    startSearch();
    await advance(0);
    const ali = cardOf("Ali Bakes");
    const again = cardOf("Ali Again");
    expect(again).not.toBe(ali);
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "followers" } });
    expect(cardOf("Ali Again")).toBe(again);
    expect(cardOf("Ali Bakes")).toBe(ali);
  });

  it("ticks the seconds of a running search without drawing a card again", async () => {
    const pending = { status: 200, body: { pending: true, stage: "ranking", searchRunId: "r1", items: rows } };
    fakeService(inTurn(pending, pending, pending));
    startSearch();
    await advance(0);
    const drawn = cardDraws.count;
    expect(drawn).toBeGreaterThan(0);
    const progress = within(progressLine()).getByText(/\ds$/);
    const before = progress.textContent;

    // Several ticks, and a poll whose report changes nothing on the cards.
    await advance(2000);
    expect(progress.textContent).not.toBe(before);
    expect(cardDraws.count).toBe(drawn);
  });
});

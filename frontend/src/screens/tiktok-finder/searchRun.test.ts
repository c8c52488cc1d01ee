import { serve, type Reply } from "../../test/fakeService";
import { runCreatorSearch, type FinderView } from "./searchRun";
import type { CreatorRow } from "./liveRows";

function screen(rows: CreatorRow[] = []) {
  const shownLists: CreatorRow[][] = [];
  const state = { rows, stage: "", error: "", stages: [] as string[] };
  const view: FinderView = {
    showRows: (next) => {
      state.rows = next;
      shownLists.push(next);
    },
    setStage: (line) => {
      state.stage = line;
      state.stages.push(line);
    },
    setError: (message) => {
      state.error = message;
    },
  };
  return { state, view, shownLists };
}

const body = { query: "cooking", sort: "fit" as const };
const creator = (id: string) => ({ id, followerCount: 100 });
const pending = (extra: Record<string, unknown> = {}) => ({ ok: true, pending: true, searchRunId: "run/1", ...extra });

async function run(rows: CreatorRow[] = []) {
  const s = screen(rows);
  const noteBalance = vi.fn();
  const done = runCreatorSearch(body, rows, s.view, noteBalance);
  await vi.runAllTimersAsync();
  await done;
  return { ...s, noteBalance };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("creator search", () => {
  it("merges reports while the search runs and ends on the final one", async () => {
    const sent = serve(
      { status: 200, body: pending({ stage: "finding_creators", creditsRemaining: 90 }) },
      { status: 200, body: pending({ stage: "ranking", partialItems: [creator("a"), creator("b")] }) },
      { status: 200, body: pending({ stage: "ranking", items: [creator("b")], quota: { remaining: 88 } }) },
      { status: 200, body: { ok: true, pending: false, stage: "complete", items: [creator("b"), creator("a")] } },
    );
    const { state, shownLists, noteBalance } = await run();

    expect(sent.map((r) => [r.method, r.path])).toEqual([
      ["POST", "/api/v1/discovery/search"],
      ["GET", "/api/v1/discovery/runs/run%2F1?sort=fit"],
      ["GET", "/api/v1/discovery/runs/run%2F1?sort=fit"],
      ["GET", "/api/v1/discovery/runs/run%2F1?sort=fit"],
    ]);
    expect(sent[0].options).toEqual({ body, timeoutMs: 30000 });
    expect(sent[1].options).toEqual({ timeoutMs: 15000 });
    // The shorter running report did not shrink the list; the final one reordered it.
    expect(shownLists.map((rows) => rows.map((r) => r.id))).toEqual([
      ["a", "b"],
      ["b", "a"],
    ]);
    expect(state.stages).toEqual([
      "Looking through creators.",
      "Ranking the matches. 2 so far.",
      "Ranking the matches. 2 so far.",
      "Search finished.",
      "",
    ]);
    expect(state.error).toBe("");
    expect(noteBalance.mock.calls).toEqual([[90], [88]]);
  });

  it("shows a search that finished at once without polling", async () => {
    const sent = serve({ status: 200, body: { pending: false, items: [creator("a")] } });
    const { state } = await run();
    expect(sent).toHaveLength(1);
    expect(state.rows.map((r) => r.id)).toEqual(["a"]);
    expect(state.stage).toBe("");
    expect(state.error).toBe("");
  });

  it("keeps earlier cards through empty reports and replaces them with the first rows", async () => {
    const earlier = [creator("o1"), creator("o2"), creator("o3")];
    serve(
      { status: 200, body: pending() },
      { status: 200, body: pending({ items: [creator("n1")] }) },
      { status: 200, body: { pending: false, items: [creator("n1")] } },
    );
    const { shownLists } = await run(earlier);
    expect(shownLists.map((rows) => rows.map((r) => r.id))).toEqual([["n1"]]);
  });

  it("empties the list when it finishes with no rows, showing the first warning", async () => {
    serve({ status: 200, body: { pending: false, items: [], warnings: [7, "Country filter removed every match.", "x"] } });
    const { state } = await run([creator("old")]);
    expect(state.rows).toEqual([]);
    expect(state.error).toBe("Country filter removed every match.");
  });

  it("paces polls at 1200 ms for 10000 ms, then 2500 ms, and gives up after 90000 ms", async () => {
    const replies: Reply[] = [{ status: 200, body: pending({ items: [creator("a")] }) }];
    for (let i = 0; i < 100; i += 1) replies.push({ status: 200, body: pending({ items: [creator("a")] }) });
    const sent = serve(...replies);
    const { state } = await run();

    const startedAt = sent[0].at;
    const gaps = sent.slice(1).map((r, i) => r.at - (i === 0 ? startedAt : sent[i].at));
    const fast = gaps.filter((gap) => gap === 1200).length;
    expect(gaps.slice(0, fast).every((gap) => gap === 1200)).toBe(true);
    expect(gaps.slice(fast).every((gap) => gap === 2500)).toBe(true);
    // Fast waits start while less than 10 s have passed: at 0, 1.2, … 9.6 s.
    expect(fast).toBe(9);
    expect(sent.at(-1)!.at - startedAt).toBeLessThan(90_000 + 2500);
    expect(sent.at(-1)!.at - startedAt).toBeGreaterThanOrEqual(90_000 - 2500);
    expect(state.error).toBe("TikTok Finder is still searching. It did not finish in time.");
    expect(state.rows.map((r) => r.id)).toEqual(["a"]);
    expect(state.stage).toBe("");
  });
});

describe("creator search failures", () => {
  const withCards = [creator("kept")];

  it.each<[string, Reply[], string]>([
    ["start refused with a sentence", [{ status: 402, body: { error: "Not enough credits." } }], "Not enough credits."],
    ["start refused without one", [{ status: 500, body: {} }], "TikTok Finder could not start that search."],
    ["start answered ok false", [{ status: 200, body: { ok: false } }], "TikTok Finder could not start that search."],
    [
      "start throws the relay's sentence",
      [{ reject: "The service did not answer in time." }],
      "The service did not answer in time.",
    ],
    ["start throws nothing usable", [{ reject: "  " }], "Could not reach TikTok Finder. Retry."],
    ["pending without a run id", [{ status: 200, body: { pending: true } }], "TikTok Finder started without a search id."],
    ["a poll that throws", [{ status: 200, body: pending() }, { reject: new Error("Network is down.") }], "Network is down."],
    [
      "a poll that throws nothing usable",
      [{ status: 200, body: pending() }, { reject: {} }],
      "TikTok Finder could not finish that search.",
    ],
    [
      "a 404 poll without a sentence",
      [
        { status: 200, body: pending() },
        { status: 404, body: {} },
      ],
      "That search expired before it finished.",
    ],
    [
      "a 404 poll with a sentence",
      [
        { status: 200, body: pending() },
        { status: 404, body: { detail: "Run not found." } },
      ],
      "Run not found.",
    ],
    [
      "another refused poll",
      [
        { status: 200, body: pending() },
        { status: 503, body: { message: "Busy." } },
      ],
      "Busy.",
    ],
  ])("%s", async (_name, replies, message) => {
    serve(...replies);
    const { state, noteBalance } = await run(withCards);
    expect(state.error).toBe(message);
    expect(state.stage).toBe("");
    expect(state.rows).toBe(withCards);
    expect(noteBalance).not.toHaveBeenCalled();
  });

  it("passes on credits reported with a refusal", async () => {
    serve({ status: 200, body: pending() }, { status: 500, body: { creditsRemaining: 0 } });
    const { noteBalance } = await run();
    expect(noteBalance.mock.calls).toEqual([[0]]);
  });

  it("empties the list when a final record fails, before the error shows", async () => {
    serve({ status: 200, body: pending() }, { status: 200, body: { ok: false, error: { message: "Search blocked." } } });
    const { state } = await run(withCards);
    expect(state.rows).toEqual([]);
    expect(state.error).toBe("Search blocked.");
  });

  it("keeps the cards of a failed record that is still pending", async () => {
    serve({ status: 200, body: pending({ items: [creator("a")] }) }, { status: 200, body: pending({ ok: false }) });
    const { state } = await run();
    expect(state.rows.map((r) => r.id)).toEqual(["a"]);
    expect(state.error).toBe("TikTok Finder could not finish that search.");
  });
});

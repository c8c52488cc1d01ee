import { serve, type Reply } from "../../test/fakeService";
import { channelCards, type ChannelCard } from "./channelCards";
import { discoverBody, runChannelSearch, type ChannelView } from "./channelSearch";

const earlier = channelCards([{ channel_id: "UCold", title: "Old" }]);

async function run(shown: ChannelCard[], ...replies: Reply[]) {
  const sent = serve(...replies);
  const state = { cards: shown, error: "", notice: "", redraws: 0 };
  const view: ChannelView = {
    showCards: (cards) => {
      state.cards = cards;
      state.redraws += 1;
    },
    setError: (message) => {
      state.error = message;
    },
    setNotice: (message) => {
      state.notice = message;
    },
  };
  const noteBalance = vi.fn();
  const done = runChannelSearch(discoverBody("home cooks", "")!, shown, view, noteBalance);
  await vi.runAllTimersAsync();
  await done;
  return { sent, state, noteBalance };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("discoverBody", () => {
  it.each([
    ["  home cooks ", "", { query: "home cooks", limit: 12, country: null, enrichment: "lite" }],
    ["chefs", " pk ", { query: "chefs", limit: 12, country: "pk", enrichment: "lite" }],
    [" \t", "PK", undefined],
  ])("%j in %j", (query, country, expected) => {
    expect(discoverBody(query, country)).toEqual(expected);
  });
});

describe("channel search", () => {
  it("sends one discover request and shows the cards", async () => {
    const results = [
      { channel_id: "UC1", title: "One" },
      { channel_id: "UC2", title: "Two" },
    ];
    const { sent, state, noteBalance } = await run(earlier, {
      status: 200,
      body: { ok: true, results, creditsRemaining: 12 },
    });
    expect(sent.map((r) => [r.method, r.path, r.options])).toEqual([
      [
        "POST",
        "/api/youtube/discover",
        { body: { query: "home cooks", limit: 12, country: null, enrichment: "lite" }, timeoutMs: 120000 },
      ],
    ]);
    expect(state.cards.map((c) => c.title)).toEqual(["One", "Two"]);
    expect(state).toMatchObject({ error: "", notice: "" });
    expect(noteBalance.mock.calls).toEqual([[12]]);
  });

  it("leaves the cards untouched when a repeated search has the same keys", async () => {
    const { state } = await run(earlier, {
      status: 200,
      body: { results: [{ channel_id: "UCold", title: "Old", about: "new text" }] },
    });
    expect(state.redraws).toBe(0);
    expect(state.cards).toBe(earlier);
  });

  it.each([
    ["no channels", { ok: true, results: [] }],
    ["no results list", { ok: true, results: { 0: {} } }],
  ])("empties the cards and warns when there are %s", async (_name, body) => {
    const { state } = await run(earlier, { status: 200, body });
    expect(state.cards).toEqual([]);
    expect(state.notice).toBe("No channels matched. Try a broader topic or clear the country.");
    expect(state.error).toBe("");
  });

  it.each<[string, Reply, string]>([
    ["refused with a sentence", { status: 429, body: { detail: "Slow down." } }, "Slow down."],
    ["refused without one", { status: 500, body: {} }, "YouTube Finder could not finish that search."],
    ["answered ok false", { status: 200, body: { ok: false, results: [] } }, "YouTube Finder could not finish that search."],
    ["timed out in the relay", { reject: "The service did not answer in time." }, "The service did not answer in time."],
    ["thrown without a sentence", { reject: 42 }, "Could not reach YouTube Finder. Retry."],
  ])("keeps the earlier cards under the error when %s", async (_name, reply, message) => {
    const { state } = await run(earlier, reply);
    expect(state).toMatchObject({ error: message, notice: "", redraws: 0 });
    expect(state.cards).toBe(earlier);
  });
});

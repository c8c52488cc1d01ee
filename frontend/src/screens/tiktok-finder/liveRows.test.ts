import { applyRunBody, creatorCountry, creatorKey, itemKeyOf, liveItemsOf, mergeLiveRows, searchRunIdOf } from "./liveRows";

const row = (id: string, extra: Record<string, unknown> = {}) => ({ id, ...extra });
const ids = (rows: unknown[]) => rows.map((r) => (r as { id?: unknown }).id);

describe("itemKeyOf", () => {
  it.each([
    [{ id: " a1 ", username: "u" }, "a1"],
    [{ username: " maya " }, "maya"],
    [{ id: null, username: "maya" }, "maya"],
    [{ channel_id: "UC1" }, "UC1"],
    // A present but empty id does not fall back to the username.
    [{ id: "", username: "maya" }, ""],
    [{ id: 42, username: "maya" }, ""],
    [{}, ""],
    [null, ""],
    ["text", ""],
  ])("%j gives %j", (value, key) => {
    expect(itemKeyOf(value)).toBe(key);
  });
});

describe("liveItemsOf", () => {
  it("keeps ranked rows ahead of partial rows of the same creator", () => {
    const record = {
      items: [row("b", { rank: 1 }), row("a", { rank: 2 })],
      partialItems: [row("a", { rank: "partial" }), row("c")],
    };
    const rows = liveItemsOf(record) as Array<Record<string, unknown>>;
    expect(ids(rows)).toEqual(["b", "a", "c"]);
    expect(rows[1].rank).toBe(2);
  });

  it("always keeps rows without a key", () => {
    const record = { items: [{ displayName: "x" }], partialItems: [{ displayName: "y" }, { id: "" }] };
    expect(liveItemsOf(record)).toHaveLength(3);
  });

  it.each([
    ["only items", { items: [row("a"), row("a")] }, ["a", "a"]],
    ["only partial rows", { partialItems: [row("p")] }, ["p"]],
    ["items that are no array", { items: { 0: row("a") }, partialItems: [row("p")] }, ["p"]],
    ["nothing", {}, []],
    ["a body that is no object", "pending", []],
  ])("%s", (_name, record, expected) => {
    expect(ids(liveItemsOf(record))).toEqual(expected);
  });
});

describe("mergeLiveRows", () => {
  const key = (r: { id: string }) => r.id;
  const old = [row("o1"), row("o2"), row("o3")];
  const two = [row("n1"), row("n2")];
  const four = [row("n1"), row("n2"), row("n3"), row("n4")];

  it.each([
    // [case, shown, fresh, final, opened, expected ids, opened after]
    ["empty running report keeps the list", old, [], false, true, ["o1", "o2", "o3"], true],
    ["empty final report empties the list", old, [], true, false, [], false],
    ["first report replaces old cards even when shorter", old, two, false, false, ["n1", "n2"], true],
    ["shorter running report never shrinks the list", four, two, false, true, ["n1", "n2", "n3", "n4"], true],
    ["shorter final report replaces the list", four, two, true, true, ["n1", "n2"], true],
    ["longer running report replaces the list", two, four, false, true, ["n1", "n2", "n3", "n4"], true],
  ])("%s", (_name, shown, fresh, final, opened, expected, openedAfter) => {
    const merged = mergeLiveRows(shown, fresh, key, final, opened);
    expect(ids(merged.rows)).toEqual(expected);
    expect(merged.opened).toBe(openedAfter);
  });

  it("keeps the very list on screen when the keys match", () => {
    const shown = [row("a"), row("b")];
    const same = [row("a"), row("b")];
    expect(mergeLiveRows(shown, same, key, false, false).rows).toBe(shown);
    expect(mergeLiveRows(shown, same, key, true, true).rows).toBe(shown);
  });
});

describe("creatorKey and creatorCountry", () => {
  it.each([
    [{ country: " PK " }, "PK"],
    [{ country: { name: " ", value: "Pakistan", code: "PK" } }, "Pakistan"],
    [{ country: {}, countryName: " Kenya ", countryCode: "KE" }, "Kenya"],
    [{ countryCode: " KE " }, "KE"],
    [{ country: 5 }, ""],
  ])("country of %j is %j", (value, expected) => {
    expect(creatorCountry(value)).toBe(expected);
  });

  it.each([
    [{ id: "a", username: "u", followerCount: 9800, likesCount: 12, fitScore: 72.5, country: "PK" }, "a|9800|12|72.5|PK"],
    [{ id: "", username: "maya", followerCount: null }, "maya||||"],
    [{ likesCount: 0 }, "||0||"],
  ])("key of %j is %j", (value, expected) => {
    expect(creatorKey(value)).toBe(expected);
  });
});

describe("searchRunIdOf", () => {
  it.each([
    [{ searchRunId: " run 1 ", id: "other" }, "run 1"],
    [{ searchRunId: "  ", id: " r2 " }, "r2"],
    [{ searchRunId: 7, id: "r3" }, "r3"],
    [{ id: 9 }, ""],
    [[], ""],
  ])("%j gives %j", (record, expected) => {
    expect(searchRunIdOf(record)).toBe(expected);
  });
});

describe("applyRunBody", () => {
  it("drops scalar entries and reports a change", () => {
    const result = applyRunBody([], false, { items: [null, "x", 3, true, row("a")] }, false);
    expect(ids(result.rows)).toEqual(["a"]);
    expect(result).toMatchObject({ opened: true, changed: true });
  });

  it("reports no change when a new figure is absent", () => {
    const shown = [row("a", { followerCount: 10 })];
    const result = applyRunBody(shown, true, { items: [row("a", { followerCount: 10, extra: 1 })] }, false);
    expect(result.rows).toBe(shown);
    expect(result.changed).toBe(false);
  });

  it("takes a report whose figures changed", () => {
    const shown = [row("a", { followerCount: 10 })];
    const result = applyRunBody(shown, true, { items: [row("a", { followerCount: 11 })] }, false);
    expect(result.changed).toBe(true);
    expect(result.rows[0].followerCount).toBe(11);
  });
});

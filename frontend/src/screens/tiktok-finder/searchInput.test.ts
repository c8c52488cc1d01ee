import { checkSearch, finderStageLine, parseFollowerCount } from "./searchInput";

describe("parseFollowerCount", () => {
  it.each([
    ["12,500", 12500],
    [" 1,500.9 ", 1500],
    ["1.5e4", 15000],
    ["0x10", 16],
    ["0o17", 15],
    ["0b101", 5],
    ["+7", 7],
    ["0", 0],
    ["", undefined],
    [" , ", undefined],
    ["-5", undefined],
    ["1e400", undefined],
    ["Infinity", undefined],
    ["12k", undefined],
    ["1 000", undefined],
  ])("%j gives %j", (text, expected) => {
    expect(parseFollowerCount(text)).toBe(expected);
  });
});

describe("checkSearch", () => {
  const fields = { phrase: "cooking", country: "", minFollowers: "", maxFollowers: "" };

  it.each([
    [{ phrase: "   " }, "Type a niche, country, or creator name."],
    [{ minFollowers: "-5" }, "Min followers must be a number."],
    [{ minFollowers: "lots", maxFollowers: "also lots" }, "Min followers must be a number."],
    [{ maxFollowers: "many" }, "Max followers must be a number."],
    [{ minFollowers: "1,000", maxFollowers: "500" }, "Min followers cannot be above max followers."],
    // The phrase is checked first, whatever else is wrong.
    [{ phrase: "", minFollowers: "x" }, "Type a niche, country, or creator name."],
  ])("%j is refused with %j", (change, message) => {
    expect(checkSearch({ ...fields, ...change })).toEqual({ ok: false, message });
  });

  it("sends no filters key when no filter is set", () => {
    expect(checkSearch({ ...fields, phrase: "  cooking  ", minFollowers: "  " })).toEqual({
      ok: true,
      body: { query: "cooking", sort: "fit" },
    });
  });

  it("sends the set filters in order, the country upper-cased in a list", () => {
    const checked = checkSearch({ phrase: "chefs", country: " pk ", minFollowers: "1,500.9", maxFollowers: "2e4" });
    expect(checked).toEqual({
      ok: true,
      body: { query: "chefs", sort: "fit", filters: { country: ["PK"], followersMin: 1500, followersMax: 20000 } },
    });
    expect(JSON.stringify(checked.ok && checked.body.filters)).toBe(
      '{"country":["PK"],"followersMin":1500,"followersMax":20000}',
    );
  });

  it("accepts equal limits and a single limit", () => {
    expect(checkSearch({ ...fields, minFollowers: "500", maxFollowers: "500" }).ok).toBe(true);
    expect(checkSearch({ ...fields, maxFollowers: "0" })).toMatchObject({ body: { filters: { followersMax: 0 } } });
  });
});

describe("finderStageLine", () => {
  it.each([
    ["ranking", 12, true, "Ranking the matches. 12 so far."],
    ["ranking", 0, true, "Ranking the matches."],
    ["ranking", 12, false, "Ranking the matches."],
    [undefined, 3, true, "Looking through creators. 3 so far."],
    ["Almost there", 2, true, "Almost there. 2 so far."],
    ["UNKNOWN_THING", 0, false, "Looking through creators."],
  ])("%j with %i rows, pending %j", (stage, count, pending, expected) => {
    expect(finderStageLine(stage, count, pending)).toBe(expected);
  });
});

import { channelCardKey, channelCards, shortDetail } from "./channelCards";

describe("channelCards", () => {
  it("reads the first present text of each field, trimmed", () => {
    const [card] = channelCards([
      {
        channel_title: " ",
        title: " Home Cooks ",
        name: "ignored",
        custom_url: "@homecooks",
        channel_id: "UC123",
        subscriber_count: "15300",
        country: { name: "", code: "PK" },
        region: "Asia",
        description: "  ",
        about: " Weekly recipes ",
        channel_url: "https://www.youtube.com/@homecooks",
      },
    ]);
    expect(card).toEqual({
      id: "UC123",
      title: "Home Cooks",
      handle: "@homecooks",
      subscribers: "15K",
      country: "PK",
      detail: "Weekly recipes",
      url: "https://www.youtube.com/@homecooks",
      subscriberCount: 15300,
    });
  });

  it("builds a whole card from a channel id alone", () => {
    expect(channelCards([{ channel_id: "UCabc" }])).toEqual([
      {
        id: "UCabc",
        title: "YouTube channel",
        handle: "UCabc",
        subscribers: "—",
        country: "",
        detail: "",
        url: "https://www.youtube.com/channel/UCabc",
      },
    ]);
  });

  it("names a card without id or title by its position", () => {
    const cards = channelCards([{}, {}, {}, {}, {}, { name: 5 }, "junk", null]);
    expect(cards.map((c) => c.id)).toEqual([
      "0-YouTube channel",
      "1-YouTube channel",
      "2-YouTube channel",
      "3-YouTube channel",
      "4-YouTube channel",
      "5-YouTube channel",
      "6-YouTube channel",
      "7-YouTube channel",
    ]);
  });

  it.each([
    [{ subscriber_count: 1_500_000 }, "1.5M"],
    [{ subscriber_count: null, subscribers: "980" }, "980"],
    [{ subscriberCount: 12_345 }, "12K"],
    [{ stats: 42 }, "42"],
    [{ subscriber_count: "" }, "—"],
    [{ subscriber_count: "   " }, "—"],
    [{ subscriber_count: "many" }, "—"],
    [{ subscriber_count: true }, "—"],
    [{ stats: { subscribers: 10 } }, "—"],
    [{ stats: [5] }, "—"],
  ])("subscribers of %j read %j", (entry, expected) => {
    expect(channelCards([entry])[0].subscribers).toBe(expected);
  });

  it.each([
    [{ profile_url: "https://youtube.com/a", url: "https://youtube.com/b" }, "https://youtube.com/a"],
    [{ url: " http://youtube.com/c " }, "http://youtube.com/c"],
    [{ profile_url: "javascript:alert(1)", channel_url: "https://youtube.com/d" }, "https://youtube.com/d"],
    [{ profile_url: "javascript:alert(1)", channel_id: "UC9" }, "https://www.youtube.com/channel/UC9"],
    [{ url: "/relative" }, ""],
    [{ channel_id: "UC/../x?y" }, "https://www.youtube.com/channel/UC%2F..%2Fx%3Fy"],
  ])("link of %j is %j", (entry, expected) => {
    expect(channelCards([entry])[0].url).toBe(expected);
  });

  it.each([
    [{ country: " PK " }, "PK"],
    [{ country: "  ", country_code: "pk" }, "pk"],
    [{ region: " EU " }, "EU"],
    [{ country: { code: " in " }, region: "Asia" }, "in"],
  ])("country of %j is %j", (entry, expected) => {
    expect(channelCards([entry])[0].country).toBe(expected);
  });

  it("shows at most 24 entries and nothing for a value that is no list", () => {
    expect(channelCards(Array.from({ length: 30 }, (_, i) => ({ channel_id: `UC${i}` })))).toHaveLength(24);
    expect(channelCards({ 0: { channel_id: "UC1" } })).toEqual([]);
    expect(channelCards(undefined)).toEqual([]);
  });

  it("keys a card by id, title, subscribers and country", () => {
    const [card] = channelCards([{ channel_id: "UC1", title: "T", subscribers: 1200, country: "PK", about: "x" }]);
    expect(channelCardKey(card)).toBe("UC1|T|1.2K|PK");
  });

  it("cuts a long description after 220 code units without an ellipsis", () => {
    const cut = shortDetail("x".repeat(500));
    expect(cut).toBe("x".repeat(220));
    expect(shortDetail("short")).toBe("short");
  });
});

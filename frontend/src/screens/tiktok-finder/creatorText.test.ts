import { creatorFigures, creatorNiche, creatorTitle, statText } from "./creatorText";

describe("statText", () => {
  it.each([
    [9800, undefined, "followers", "9.8K followers"],
    [980, "stale", "likes", "980 likes (stale)"],
    [0, "pending", "followers", "0 followers"],
    [undefined, "pending", "followers", "Followers still loading"],
    ["9800", "pending", "likes", "Likes still loading"],
    [null, "stale", "followers", "Follower count unavailable"],
    [undefined, undefined, "likes", "Likes unavailable"],
  ] as const)("%j with status %j as %s", (value, status, word, expected) => {
    expect(statText(value, status, word)).toBe(expected);
  });
});

describe("creator card lines", () => {
  it("shows the figures with the fit rounded half upward", () => {
    expect(creatorFigures({ followersStatus: "pending", likesCount: 1234, statsStatus: "stale", fitScore: 72.5 })).toBe(
      "Followers still loading · 1.2K likes (stale) · fit 73",
    );
    expect(creatorFigures({ followerCount: 12, fitScore: "90" })).toBe("12 followers · Likes unavailable");
  });

  it.each([
    [{ niche: " Home cooking ", categories: [{ name: "Food" }] }, "Home cooking"],
    [{ niche: "  ", categories: [{ id: 1 }, { name: " Food " }, { name: "Travel" }] }, "Food"],
    // The first named category decides, even when its name is empty.
    [{ categories: [{ name: "" }, { name: "Travel" }] }, ""],
    [{ categories: "Food" }, ""],
    [{}, ""],
  ])("niche of %j is %j", (value, expected) => {
    expect(creatorNiche(value)).toBe(expected);
  });

  it.each([
    [{ displayName: "Maya Eats", username: "maya" }, "Maya Eats"],
    [{ displayName: " ", username: "maya" }, "maya"],
  ])("title of %j is %j", (value, expected) => {
    expect(creatorTitle(value)).toBe(expected);
  });
});

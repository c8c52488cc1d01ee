// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { serve } from "../../test/fakeService";
import { TikTokFinderScreen } from "./TikTokFinderScreen";
import { progressLine } from "../../test/progressLine";

const phraseField = () => screen.getByLabelText("Who are you looking for?");
const searchButton = () => screen.getByRole("button", { name: /Search TikTok|Searching…/ });

const maya = {
  id: "c1",
  username: "maya",
  displayName: "Maya Eats",
  verified: true,
  country: { name: "Pakistan" },
  followerCount: 9800,
  statsStatus: "pending",
  fitScore: 72.5,
  categories: [{ name: "Food" }],
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("TikTokFinderScreen", () => {
  it("shows the price and holds the button for an unverified account", () => {
    render(<TikTokFinderScreen session={fakeSession(false, { costResearch: 3 })} />);
    expect(screen.getByText(/Verify the email or WhatsApp number/)).toBeInTheDocument();
    expect(searchButton()).toBeDisabled();
    expect(screen.getByText("3 credits a search")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "No search yet" })).toBeInTheDocument();
  });

  it("lets Enter start a search the button would not, leaving the refusal to the service", async () => {
    const sent = serve({ status: 403, body: { error: "Verify this account first." } });
    render(<TikTokFinderScreen session={fakeSession(false)} />);
    fireEvent.change(phraseField(), { target: { value: "cooking" } });
    fireEvent.keyDown(phraseField(), { key: "Enter" });
    await advance(0);
    expect(sent).toHaveLength(1);
    expect(screen.getByText("Verify this account first.")).toBeInTheDocument();
  });

  it("refuses a bad follower range without sending anything", () => {
    const sent = serve();
    render(<TikTokFinderScreen session={fakeSession(true)} />);
    fireEvent.change(phraseField(), { target: { value: "chefs" } });
    fireEvent.change(screen.getByLabelText("Min followers"), { target: { value: "1,000" } });
    fireEvent.change(screen.getByLabelText("Max followers"), { target: { value: "500" } });
    fireEvent.click(searchButton());
    expect(screen.getByText("Min followers cannot be above max followers.")).toBeInTheDocument();
    expect(sent).toHaveLength(0);
  });

  it("shows cards while the search runs and settles the balance at the end", async () => {
    const sent = serve(
      { status: 200, body: { pending: true, searchRunId: "r1", stage: "finding_creators" } },
      { status: 200, body: { pending: true, searchRunId: "r1", stage: "ranking", partialItems: [maya] } },
      { status: 200, body: { pending: false, items: [maya] } },
    );
    const session = fakeSession(true);
    render(<TikTokFinderScreen session={session} />);
    fireEvent.change(phraseField(), { target: { value: "cooking" } });
    fireEvent.keyDown(phraseField(), { key: "Enter" });

    expect(searchButton()).toHaveTextContent("Searching…");
    expect(searchButton()).toBeDisabled();
    expect(progressLine()).toHaveTextContent("Looking through creators. 1s");
    expect(screen.getByRole("heading", { name: "Looking through creators" })).toBeInTheDocument();

    await advance(1200);
    expect(screen.getByRole("status")).toHaveTextContent("Ranking the matches. 1 so far.");
    expect(screen.getByRole("heading", { name: "Maya Eats" })).toBeInTheDocument();
    const card = screen.getByRole("article");
    expect(card).toHaveTextContent("@maya");
    expect(card).toHaveTextContent("Verified");
    expect(card).toHaveTextContent("Pakistan");
    expect(card).toHaveTextContent("9.8K followers · Likes still loading · fit 73");
    expect(card).toHaveTextContent("Food");

    // An emptied phrase is refused while the running search goes on.
    fireEvent.change(phraseField(), { target: { value: " " } });
    fireEvent.keyDown(phraseField(), { key: "Enter" });
    expect(screen.getByText("Type a niche, country, or creator name.")).toBeInTheDocument();
    fireEvent.change(phraseField(), { target: { value: "again" } });
    fireEvent.keyDown(phraseField(), { key: "Enter" });

    await advance(1200);
    expect(searchButton()).toHaveTextContent("Search TikTok");
    expect(screen.queryByRole("status")).toBeNull();
    expect(sent.filter((r) => r.method === "POST")).toHaveLength(1);
    expect(session.noteBalance).toHaveBeenLastCalledWith();
    expect(screen.getAllByRole("article")).toHaveLength(1);
  });

  it("says nothing matched after a search that finished empty", async () => {
    serve({ status: 200, body: { pending: false, items: [] } });
    render(<TikTokFinderScreen session={fakeSession(true)} />);
    fireEvent.change(phraseField(), { target: { value: "nobody" } });
    fireEvent.click(searchButton());
    await advance(0);
    expect(screen.getByRole("heading", { name: "No creators matched" })).toBeInTheDocument();
  });
});

describe("stopping a TikTok search", () => {
  it("keeps the cards found so far, asks nothing more and says the search stopped", async () => {
    const session = fakeSession(true);
    const sent = serve(
      { status: 200, body: { pending: true, searchRunId: "r1", stage: "ranking", partialItems: [maya] } },
      { status: 200, body: { pending: true, searchRunId: "r1", stage: "ranking", partialItems: [maya] } },
    );
    render(<TikTokFinderScreen session={session} />);
    fireEvent.change(phraseField(), { target: { value: "cooking" } });
    fireEvent.click(searchButton());
    await advance(1300);
    expect(sent).toHaveLength(2);
    expect(screen.getByText("Maya Eats")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await advance(60_000);
    expect(sent).toHaveLength(2);
    expect(screen.getByText("Maya Eats")).toBeInTheDocument();
    expect(screen.getByText("Search stopped.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
    expect(document.querySelector(".banner.error")).toBeNull();
    expect(searchButton()).toHaveTextContent("Search TikTok");
    expect(vi.mocked(session.noteBalance).mock.calls.filter((call) => call.length === 0)).toHaveLength(1);
    // Sorting, filtering and export still work on the kept cards.
    expect(screen.getByRole("button", { name: "Export CSV" })).toBeEnabled();
  });
});

describe("the finder's form", () => {
  it.each(["Who are you looking for?", "Country", "Min followers", "Max followers"])(
    "starts the search on Enter in %s",
    async (label) => {
      const sent = serve({ status: 200, body: { ok: true, runId: "r1", items: [], pending: false } });
      render(<TikTokFinderScreen session={fakeSession(true)} />);
      fireEvent.change(phraseField(), { target: { value: "cooking" } });
      fireEvent.keyDown(screen.getByLabelText(label), { key: "Enter" });
      await advance(0);
      expect(sent[0]?.path).toBe("/api/v1/discovery/search");
    },
  );

  it.each<[string, Record<string, string>]>([
    ["both follower limits are cleared", { "Min followers": "", "Max followers": "" }],
    ["the max is raised", { "Max followers": "5000" }],
  ])("drops the range error once %s", (_case, fixes) => {
    serve();
    render(<TikTokFinderScreen session={fakeSession(true)} />);
    fireEvent.change(phraseField(), { target: { value: "chefs" } });
    fireEvent.change(screen.getByLabelText("Min followers"), { target: { value: "1000" } });
    fireEvent.change(screen.getByLabelText("Max followers"), { target: { value: "500" } });
    fireEvent.click(searchButton());
    const error = "Min followers cannot be above max followers.";
    expect(screen.getByRole("alert")).toHaveTextContent(error);
    for (const [label, value] of Object.entries(fixes)) fireEvent.change(screen.getByLabelText(label), { target: { value } });
    expect(screen.queryByText(error)).toBeNull();
  });
});

// @vitest-environment jsdom
import { fireEvent, render, screen, within } from "@testing-library/react";
import Papa from "papaparse";
import { fakeService, inTurn, type Reply } from "../../test/fakeService";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { TikTokFinderScreen } from "./TikTokFinderScreen";

const titles = () => screen.queryAllByRole("article").map((card) => within(card).getByRole("heading").textContent);

const creator = (id: string, name: string, followerCount?: number, likesCount?: number) => ({
  id,
  username: id,
  displayName: name,
  country: "PK",
  followerCount,
  likesCount,
  niche: "home cooking",
});
const small = { ...creator("ali", "Ali Bakes", 1200, 90_000), niche: "baking" };
const big = creator("zoe", "Zoë Cooks", 950_000, 2_000);
const middle = creator("omar", '=Omar, "chef"', 40_000, 500_000);
const unknown = creator("nia", "Nia Eats");

/** The search answers with `replies` in turn; the shell saves an export as `saveTextFile` says. */
function serveSearch(replies: Reply[], saveTextFile: () => unknown = () => ({ path: "/unused" })) {
  return fakeService(inTurn(...replies), { save_text_file: saveTextFile, open_url: () => null });
}

function startSearch() {
  render(<TikTokFinderScreen session={fakeSession(true)} />);
  fireEvent.change(screen.getByLabelText("Who are you looking for?"), { target: { value: "cooking" } });
  fireEvent.click(screen.getByRole("button", { name: "Search TikTok" }));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("TikTok Finder results", () => {
  it("keeps merging the live reports while the cards are sorted and filtered", async () => {
    serveSearch([
      { status: 200, body: { pending: true, searchRunId: "r1", partialItems: [small, big] } },
      { status: 200, body: { pending: true, searchRunId: "r1", partialItems: [small, big, unknown, middle] } },
      // A shorter report while still running leaves the list as it is, whatever the sort.
      { status: 200, body: { pending: true, searchRunId: "r1", partialItems: [middle] } },
      { status: 200, body: { pending: false, items: [middle, small, big] } },
    ]);
    startSearch();
    await advance(0);
    expect(titles()).toEqual(["Ali Bakes", "Zoë Cooks"]);

    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "followers" } });
    expect(titles()).toEqual(["Zoë Cooks", "Ali Bakes"]);

    await advance(1200);
    // Rows without a figure go last; the service's list is merged, not the sorted one.
    expect(titles()).toEqual(["Zoë Cooks", '=Omar, "chef"', "Ali Bakes", "Nia Eats"]);
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "likes" } });
    expect(titles()).toEqual(['=Omar, "chef"', "Ali Bakes", "Zoë Cooks", "Nia Eats"]);

    await advance(1200);
    expect(titles()).toHaveLength(4);

    // The filter ignores case and accents and looks through handles too.
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "ZOE" } });
    expect(titles()).toEqual(["Zoë Cooks"]);
    expect(screen.getByText("1 of 4 shown")).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "@ali" } });
    expect(titles()).toEqual(["Ali Bakes"]);
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "" } });

    await advance(1200);
    // The final report replaces the list and keeps the chosen order.
    expect(titles()).toEqual(['=Omar, "chef"', "Ali Bakes", "Zoë Cooks"]);
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "service" } });
    expect(titles()).toEqual(['=Omar, "chef"', "Ali Bakes", "Zoë Cooks"]);
  });

  it("exports the shown cards in the shown order and offers the saved file", async () => {
    const service = serveSearch([{ status: 200, body: { pending: false, items: [small, big, middle] } }], () => ({
      path: "/home/u/Downloads/tiktok-creators-20260101-120000.csv",
    }));
    startSearch();
    await advance(0);
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "followers" } });
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "co" } });
    fireEvent.click(screen.getByRole("button", { name: "Export CSV" }));
    await advance(0);

    const [{ filename: name, text }] = service.argsOf("save_text_file") as { filename: string; text: string }[];
    expect(name).toMatch(/^tiktok-creators-\d{8}-\d{6}\.csv$/);
    expect(text.startsWith("\uFEFF")).toBe(true);
    expect(Papa.parse(text.slice(1), { skipEmptyLines: true }).data).toEqual([
      ["Name", "Username", "Verified", "Country", "Followers", "Likes", "Fit", "Niche", "Profile link"],
      ["Zoë Cooks", "zoe", "", "PK", "950000", "2000", "", "home cooking", "https://www.tiktok.com/@zoe"],
      ['\'=Omar, "chef"', "omar", "", "PK", "40000", "500000", "", "home cooking", "https://www.tiktok.com/@omar"],
    ]);
    expect(screen.getByText("Saved /home/u/Downloads/tiktok-creators-20260101-120000.csv")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Show in folder" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Open" })).toBeNull();
  });

  it("shows the saver's sentence when the export fails", async () => {
    serveSearch([{ status: 200, body: { pending: false, items: [small] } }], () =>
      Promise.reject("The Downloads folder is full."),
    );
    startSearch();
    await advance(0);
    fireEvent.click(screen.getByRole("button", { name: "Export CSV" }));
    await advance(0);
    expect(screen.getByText("The Downloads folder is full.")).toBeInTheDocument();
  });

  it("copies the handle and the profile link and opens the profile in the browser", async () => {
    const service = serveSearch([{ status: 200, body: { pending: false, items: [big] } }]);
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    startSearch();
    await advance(0);
    const card = screen.getByRole("article");
    fireEvent.click(within(card).getByRole("button", { name: "Copy handle @zoe" }));
    fireEvent.click(within(card).getByRole("button", { name: "Copy link of @zoe" }));
    fireEvent.click(within(card).getByRole("link", { name: "Open profile" }));
    await advance(0);
    expect(writeText.mock.calls).toEqual([["@zoe"], ["https://www.tiktok.com/@zoe"]]);
    expect(service.argsOf("open_url")).toContainEqual({ url: "https://www.tiktok.com/@zoe" });
    expect(within(card).getByText("Link copied.")).toBeInTheDocument();
  });
});

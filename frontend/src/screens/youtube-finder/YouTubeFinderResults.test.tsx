// @vitest-environment jsdom
import { fireEvent, render, screen, within } from "@testing-library/react";
import Papa from "papaparse";
import { fakeService, inTurn } from "../../test/fakeService";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { YouTubeFinderScreen } from "./YouTubeFinderScreen";

const titles = () => screen.queryAllByRole("article").map((card) => within(card).getByRole("heading").textContent);

const results = [
  { channel_id: "UCa", channel_title: "Amna's Kitchen", custom_url: "@amna", subscriber_count: 1200, country: "PK" },
  { channel_id: "UCb", channel_title: "Café Lab", subscriber_count: "2500000", description: "+ coffee, daily" },
  { channel_id: "UCc", channel_title: "Home Cooks Club", custom_url: "@homecooks", subscriber_count: 48_000 },
  { channel_id: "UCd", channel_title: "No Figure" },
];

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Searches with the shell saving an export as `saveTextFile` says; answers the bridge calls. */
async function search(saveTextFile: () => unknown = () => ({ path: "/unused" })) {
  const service = fakeService(inTurn({ status: 200, body: { ok: true, results } }), {
    save_text_file: saveTextFile,
    open_url: () => null,
  });
  render(<YouTubeFinderScreen session={fakeSession(true)} />);
  fireEvent.change(screen.getByLabelText("Topic or channel"), { target: { value: "home cooks" } });
  fireEvent.click(screen.getByRole("button", { name: "Search YouTube" }));
  await advance(0);
  return service;
}

describe("YouTube Finder results", () => {
  it("sorts by subscribers, filters without a new request and exports what is shown", async () => {
    const service = await search(() => ({ path: "/home/u/Downloads/youtube-channels.csv" }));
    expect(titles()).toEqual(["Amna's Kitchen", "Café Lab", "Home Cooks Club", "No Figure"]);
    fireEvent.change(screen.getByLabelText("Sort by"), { target: { value: "subscribers" } });
    expect(titles()).toEqual(["Café Lab", "Home Cooks Club", "Amna's Kitchen", "No Figure"]);
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "CAFE" } });
    expect(titles()).toEqual(["Café Lab"]);
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "k" } });
    expect(titles()).toEqual(["Home Cooks Club", "Amna's Kitchen"]);
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "nothing like this" } });
    expect(titles()).toEqual([]);
    expect(screen.getByRole("button", { name: "Export CSV" })).toBeDisabled();
    fireEvent.change(screen.getByLabelText("Filter"), { target: { value: "" } });

    fireEvent.click(screen.getByRole("button", { name: "Export CSV" }));
    await advance(0);
    const [{ filename: name, text }] = service.argsOf("save_text_file") as { filename: string; text: string }[];
    expect(name).toMatch(/^youtube-channels-\d{8}-\d{6}\.csv$/);
    expect(Papa.parse(text.slice(1), { skipEmptyLines: true }).data).toEqual([
      ["Channel", "Handle", "Subscribers", "Country", "Description", "Channel link"],
      ["Café Lab", "UCb", "2500000", "", "'+ coffee, daily", "https://www.youtube.com/channel/UCb"],
      ["Home Cooks Club", "'@homecooks", "48000", "", "", "https://www.youtube.com/channel/UCc"],
      ["Amna's Kitchen", "'@amna", "1200", "PK", "", "https://www.youtube.com/channel/UCa"],
      ["No Figure", "UCd", "", "", "", "https://www.youtube.com/channel/UCd"],
    ]);
    expect(screen.getByText("Saved /home/u/Downloads/youtube-channels.csv")).toHaveClass("banner", "ok");
  });

  it("opens a channel through the shell's opener instead of navigating", async () => {
    const service = await search();
    const link = within(screen.getAllByRole("article")[0]).getByRole("link", { name: "Open channel" });
    expect(link).toHaveAttribute("target", "_blank");
    expect(fireEvent.click(link)).toBe(false);
    expect(service.argsOf("open_url")).toContainEqual({ url: "https://www.youtube.com/channel/UCa" });
  });
});

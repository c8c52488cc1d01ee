// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { advance } from "../../test/clock";
import { fakeSession } from "../../test/fakeSession";
import { fakeService, heldAnswer, serve } from "../../test/fakeService";
import { YouTubeFinderScreen } from "./YouTubeFinderScreen";
import { progressLine } from "../../test/progressLine";

const queryField = () => screen.getByLabelText("Topic or channel");

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("YouTubeFinderScreen", () => {
  it("asks for a topic before sending anything", () => {
    const sent = serve();
    render(<YouTubeFinderScreen session={fakeSession(true, { costYoutubeResearch: 2 })} />);
    expect(screen.getByText("2 credits a search")).toBeInTheDocument();
    fireEvent.keyDown(queryField(), { key: "Enter" });
    expect(screen.getByText("Type a topic or channel name.")).toBeInTheDocument();
    expect(sent).toHaveLength(0);
  });

  it("shows channel cards with their link, cut description and figures", async () => {
    const discover = heldAnswer();
    fakeService(() => discover.promise);
    const session = fakeSession(true);
    render(<YouTubeFinderScreen session={session} />);
    fireEvent.change(queryField(), { target: { value: "home cooks" } });
    fireEvent.click(screen.getByRole("button", { name: "Search YouTube" }));

    await advance(3000);
    expect(progressLine()).toHaveTextContent("Asking YouTube for channels. 3s");
    expect(screen.getByRole("heading", { name: "Asking YouTube" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Searching…" })).toBeDisabled();

    await act(async () =>
      discover.resolve({
        status: 200,
        body: { ok: true, results: [{ channel_id: "UCabc", description: "d".repeat(500), country: "PK" }] },
      }),
    );
    const card = screen.getByRole("article");
    expect(card).toHaveTextContent("YouTube channel");
    expect(card).toHaveTextContent("UCabc");
    expect(card).toHaveTextContent("— subscribers");
    expect(card).toHaveTextContent("PK");
    expect(card.querySelector("p")!.textContent).toBe("d".repeat(220));
    const link = screen.getByRole("link", { name: "Open channel" });
    expect(link).toHaveAttribute("href", "https://www.youtube.com/channel/UCabc");
    expect(link).toHaveAttribute("target", "_blank");
    expect(link).toHaveAttribute("rel", "noreferrer");
    expect(session.noteBalance).toHaveBeenLastCalledWith();
  });

  it("warns when no channel matched and keeps earlier cards under an error", async () => {
    serve(
      { status: 200, body: { ok: true, results: [{ channel_id: "UC1", title: "One" }] } },
      { status: 500, body: { error: "Research service is down." } },
      { status: 200, body: { ok: true } },
    );
    render(<YouTubeFinderScreen session={fakeSession(true)} />);
    fireEvent.change(queryField(), { target: { value: "cooks" } });
    const search = async () => {
      fireEvent.keyDown(queryField(), { key: "Enter" });
      await advance(0);
    };
    await search();
    // What a screen reader is told as each search ends: a failure is told by its alert alone.
    const told = () => [...document.querySelectorAll(".results .visually-hidden[aria-live=polite]")].map((p) => p.textContent);
    expect(told()).toEqual(["1 shown"]);
    await search();
    expect(screen.getByText("Research service is down.")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "One" })).toBeInTheDocument();
    expect(told()).toEqual([]);
    await search();
    expect(screen.queryByText("Research service is down.")).toBeNull();
    const noChannels = "No channels matched. Try a broader topic or clear the country.";
    expect(screen.getByText(noChannels, { selector: ".banner" })).toBeInTheDocument();
    expect(told()).toEqual([noChannels]);
    expect(screen.queryByRole("article")).toBeNull();
    expect(screen.queryByRole("heading", { name: "Channels land here" })).toBeNull();
  });
});

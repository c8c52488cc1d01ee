// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { AppRoot } from "./AppRoot";
import { fakeService, signedInRoutes } from "../test/fakeService";

// The frame's chunk fails to load (the page's files are unreadable for a moment) until `loads`.
const chunk = vi.hoisted(() => ({ loads: false }));
vi.mock("./frame", async (original) => {
  if (!chunk.loads) throw new Error("Failed to fetch dynamically imported module");
  return original();
});

describe("the frame's chunk failing to load", () => {
  it("says so in one sentence with a way to try again, never an endless busy page", async () => {
    fakeService(signedInRoutes());
    render(<AppRoot />);
    const failure = await screen.findByRole("alert");
    expect(failure).toHaveTextContent(/^The screens could not be loaded\.Try again$/);
    expect(document.querySelector("[aria-busy='true']")).toBeNull();

    // Still failing: the same sentence again, not the busy page for ever.
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", { name: "Try again" })).toBeInTheDocument();

    chunk.loads = true;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", { name: "Sign out" }, { timeout: 12_000 })).toBeInTheDocument();
  });
});

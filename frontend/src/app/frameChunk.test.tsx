// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { AppRoot } from "./AppRoot";
import { fakeService, sampleUser, signedInRoutes } from "../test/fakeService";

/** Whether anything matching `selector` was in the page at any moment from now until the call. */
function watchFor(selector: string): () => boolean {
  let seen = document.querySelector(selector) !== null;
  const observer = new MutationObserver(() => {
    seen ||= document.querySelector(selector) !== null;
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true });
  return () => {
    observer.disconnect();
    return seen;
  };
}

// The frame's chunk loads once per test file, so the first test signs in before it is in.
describe("the frame's chunk", () => {
  it("keeps the sign-in page, never an empty busy one, until the frame can draw", async () => {
    let signedIn = false;
    const routes = signedInRoutes();
    fakeService({
      ...routes,
      "GET /api/auth/me": (body, request) => (signedIn ? routes["GET /api/auth/me"](body, request) : { status: 401, body: {} }),
      "POST /api/auth/login": () => {
        signedIn = true;
        return { status: 200, body: { ok: true, user: sampleUser } };
      },
    });
    render(<AppRoot />);
    await screen.findByRole("heading", { name: "Sign in" });
    const busyShown = watchFor(".login[aria-busy]");
    fireEvent.change(screen.getByLabelText("Email or username"), { target: { value: "amina" } });
    fireEvent.change(screen.getByLabelText("Password"), { target: { value: "secret-pass" } });
    fireEvent.click(screen.getByRole("button", { name: "Enter the desk" }));
    // Room for the test runner to compile the chunk's screens on a loaded machine.
    expect(await screen.findByRole("button", { name: "Sign out" }, { timeout: 12_000 })).toBeInTheDocument();
    expect(busyShown()).toBe(false);
  });

  it("goes from the busy page straight to the frame for a session already signed in", async () => {
    fakeService(signedInRoutes());
    const signInShown = watchFor(".signed-out");
    render(<AppRoot />);
    expect(await screen.findByRole("button", { name: "Sign out" })).toBeInTheDocument();
    expect(signInShown()).toBe(false);
  });
});

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { AppRoot } from "./AppRoot";
import { requestJson } from "../bridge/backend";
import { fakeService, heldAnswer, sampleUser, signedInRoutes, type FakeAnswer } from "../test/fakeService";

const signedOutMe = { "GET /api/auth/me": () => ({ status: 401, body: { error: "Sign in first." } }) };

function sideBar() {
  return within(document.querySelector<HTMLElement>(".side")!);
}

function currentHeading() {
  return document.querySelector(".top h1")?.textContent;
}

async function signInWithPassword() {
  fireEvent.change(screen.getByLabelText("Email or username"), { target: { value: "amina" } });
  fireEvent.change(screen.getByLabelText("Password"), { target: { value: "secret-pass" } });
  fireEvent.click(screen.getByRole("button", { name: "Enter the desk" }));
}

describe("start-up", () => {
  it("shows an empty busy page, then the sign-in screen under the unreachable message", async () => {
    const me = heldAnswer<FakeAnswer>();
    fakeService({ "GET /api/auth/me": () => me.promise });
    const { container } = render(<AppRoot />);
    const busy = container.querySelector(".login");
    expect(busy).toHaveAttribute("aria-busy", "true");
    expect(busy).toBeEmptyDOMElement();

    await act(async () => me.reject("Could not reach the ZOLT Quarn service."));
    expect(await screen.findByText("Could not reach ZOLT Quarn. Check your connection and reopen the app.")).toHaveClass(
      "banner",
      "error",
    );
    expect(screen.getByRole("heading", { name: "Sign in" })).toBeInTheDocument();
  });

  it("shows the sign-in screen without a message when nobody is signed in", async () => {
    fakeService(signedOutMe);
    const { container } = render(<AppRoot />);
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    expect(container.querySelector(".banner")).toBeNull();
  });

  it("shows the frame with the user's own balance and no costs when the credits answer fails", async () => {
    fakeService(signedInRoutes({ "GET /api/credits": () => ({ status: 500, body: { balance: 1 } }) }));
    render(<AppRoot />);
    expect(await screen.findByRole("button", { name: "Sign out" })).toBeInTheDocument();
    expect(sideBar().getByText("12K")).toHaveAttribute("aria-hidden", "true");
    // The exact figure: the tooltip, and what a screen reader reads in place of "12K".
    expect(sideBar().getByTitle("12,345 credits")).toHaveTextContent("12,345 credits");
    expect(sideBar().getByText("Creator")).toBeInTheDocument();
    expect(screen.queryByText(/^Download \d/)).toBeNull();
    expect(screen.getByText("No credit movements yet.")).toBeInTheDocument();
  });

  it("creates all six screens at once, shows only the current one, and keeps their state across a switch", async () => {
    fakeService(signedInRoutes());
    render(<AppRoot />);
    await screen.findByRole("button", { name: "Sign out" });
    const containers = document.querySelectorAll(".main > .screen");
    expect(containers).toHaveLength(6);
    expect([...containers].map((c) => c.hasAttribute("hidden"))).toEqual([false, true, true, true, true, true]);
    expect(currentHeading()).toBe("TikTok Finder");

    fireEvent.click(screen.getByRole("button", { name: /^Account/ }));
    expect(currentHeading()).toBe("Account");
    expect(screen.getByRole("button", { name: /^Account/ })).toHaveClass("nav-btn", "active");
    const current = screen.getByLabelText("Current password");
    fireEvent.change(current, { target: { value: "typed-before" } });
    fireEvent.click(screen.getByRole("button", { name: /^YouTube Finder/ }));
    expect(current.closest(".screen")).toHaveAttribute("hidden");
    fireEvent.click(screen.getByRole("button", { name: /^Account/ }));
    expect(screen.getByLabelText("Current password")).toHaveValue("typed-before");
  });
});

describe("sign-in and sign-out", () => {
  it("shows the frame right after a sign-in and fills it from the account", async () => {
    const me = heldAnswer<FakeAnswer>();
    let meCalls = 0;
    const service = fakeService(
      signedInRoutes({
        "GET /api/auth/me": () => (++meCalls === 1 ? { status: 401, body: {} } : me.promise),
        "POST /api/auth/login": () => ({ status: 200, body: { ok: true, user: { ...sampleUser, credits: 7 } } }),
      }),
    );
    render(<AppRoot />);
    await screen.findByRole("heading", { name: "Sign in" });
    await signInWithPassword();

    // The frame is there before the account reload answers.
    expect(await screen.findByRole("button", { name: "Sign out" })).toBeInTheDocument();
    expect(sideBar().getByText("7")).toBeInTheDocument();
    await act(async () => me.resolve({ status: 200, body: { user: sampleUser } }));
    expect(await sideBar().findByText("2.5K")).toBeInTheDocument();
    expect(service.requests("POST", "/api/auth/login")[0].args.body).toEqual({
      identifier: "amina",
      password: "secret-pass",
    });
  });

  it("says the account could not be loaded when the sign-in answer had no usable user", async () => {
    let meCalls = 0;
    fakeService({
      "GET /api/auth/me": () => {
        if (++meCalls === 1) return { status: 401, body: {} };
        throw "The service did not answer in time.";
      },
      "POST /api/auth/login": () => ({ status: 200, body: { ok: true, user: { id: "u-1" } } }),
    });
    render(<AppRoot />);
    await screen.findByRole("heading", { name: "Sign in" });
    await signInWithPassword();
    expect(await screen.findByText("Signed in, but the account could not be loaded. Retry.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Enter the desk" })).toBeEnabled();
  });

  it("signs out to a fresh sign-in screen, and the next sign-in opens on TikTok Finder", async () => {
    let signedIn = true;
    fakeService(
      signedInRoutes({
        "GET /api/auth/me": () => (signedIn ? { status: 200, body: { user: sampleUser } } : { status: 401, body: {} }),
        "POST /api/auth/logout": () => {
          signedIn = false;
          return { status: 200, body: { ok: true } };
        },
        "POST /api/auth/login": () => {
          signedIn = true;
          return { status: 200, body: { ok: true, user: sampleUser } };
        },
      }),
      { logout: () => null },
    );
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole("button", { name: /^YouTube Downloader/ }));
    expect(currentHeading()).toBe("YouTube Downloader");

    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(await screen.findByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    expect(screen.getByLabelText("Email or username")).toHaveValue("");

    await signInWithPassword();
    await screen.findByRole("button", { name: "Sign out" });
    expect(currentHeading()).toBe("TikTok Finder");
  });

  it("stays signed in when the backend session cannot be dropped", async () => {
    fakeService(signedInRoutes(), {
      logout: () => {
        throw "Could not sign out.";
      },
    });
    render(<AppRoot />);
    fireEvent.click(await screen.findByRole("button", { name: "Sign out" }));
    await waitFor(() => expect(window.__ZOLT_QUARN__!.invoke).toHaveBeenCalledWith("logout", {}));
    expect(screen.getByRole("button", { name: "Sign out" })).toBeInTheDocument();
  });
});

describe("a session that ends on the service", () => {
  it("returns to sign-in saying so, and drops the backend session", async () => {
    const { calls } = fakeService(
      signedInRoutes({ "POST /api/v1/discovery/search": () => ({ status: 401, body: { error: "Sign in to continue." } }) }),
      { logout: () => null },
    );
    render(<AppRoot />);
    await screen.findByRole("button", { name: "Sign out" });
    await act(async () => {
      await requestJson("POST", "/api/v1/discovery/search", { body: { query: "x" } });
    });
    expect(await screen.findByText("Your session ended. Sign in again.")).toHaveClass("banner", "error");
    expect(screen.getByRole("heading", { name: "Sign in" })).toBeInTheDocument();
    expect(calls.filter((c) => c.command === "logout")).toHaveLength(1);
  });
});

describe("the start-up failure", () => {
  it("offers Retry, which runs the start-up check again", async () => {
    let reachable = false;
    const routes = signedInRoutes();
    const me = routes["GET /api/auth/me"];
    fakeService({
      ...routes,
      "GET /api/auth/me": (body, request) => {
        if (!reachable) throw "Could not reach the ZOLT Quarn service.";
        return me(body, request);
      },
    });
    render(<AppRoot />);
    const retry = await screen.findByRole("button", { name: "Retry" });
    fireEvent.click(retry);
    expect(await screen.findByText("Could not reach ZOLT Quarn. Check your connection and reopen the app.")).toBeInTheDocument();

    reachable = true;
    fireEvent.click(await screen.findByRole("button", { name: "Retry" }));
    expect(await screen.findByRole("button", { name: "Sign out" })).toBeInTheDocument();
    expect(screen.queryByText(/Could not reach ZOLT Quarn/)).toBeNull();
  });
});

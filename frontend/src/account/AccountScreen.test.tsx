// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { AccountScreen } from "./AccountScreen";
import type { AppSession, CreditsSummary } from "../app/session";
import { BuyCreditsUrl } from "../config";
import { installBridge } from "../test/fakeBridge";
import { fakeService, heldAnswer, sampleCredits, sampleUser, type FakeAnswer, type ServiceRoute } from "../test/fakeService";

afterEach(() => {
  vi.restoreAllMocks();
});

function session(overrides: Partial<AppSession> = {}): AppSession {
  return {
    user: sampleUser,
    credits: sampleCredits as CreditsSummary,
    purchases: [],
    refresh: async () => undefined,
    noteBalance: () => undefined,
    ...overrides,
  };
}

function panel(heading: string) {
  return within(screen.getByRole("heading", { name: heading }).closest<HTMLElement>(".panel")!);
}

describe("what the account shows", () => {
  it("shows identity, balance, costs, purchases and the credit history", () => {
    render(
      <AccountScreen
        session={session({
          purchases: [
            { id: "p1", plan: "Boost", statusLabel: "Paid", provider: "Google Play", credits: 2500, amountUsd: 5 },
            { id: "p2", plan: "Pro", statusLabel: "Pending", provider: "", credits: 10050 },
          ],
          credits: {
            ...(sampleCredits as CreditsSummary),
            history: [
              { id: "a", reason: "STARTER_GRANT", delta: 2500, balanceAfter: 2500, createdAt: "2026-01-02T10:00:00Z" },
              { id: "b", reason: "PROMO_BONUS", delta: 0, balanceAfter: 2500, createdAt: "2026-01-02T11:00:00Z" },
              { id: "c", reason: "DOWNLOAD_VIDEO_COMMIT", delta: -5, balanceAfter: 2495, createdAt: "2026-01-03T10:00:00Z" },
            ],
          },
        })}
      />,
    );
    expect(screen.getByRole("heading", { name: "Amina Khan" })).toBeInTheDocument();
    expect(screen.getByText("@amina")).toBeInTheDocument();
    expect(["Creator", "Verified", "+92 *** ***4567"].map((t) => screen.getByText(t).className)).toEqual([
      "pill",
      "pill",
      "pill",
    ]);
    expect(screen.getByRole("heading", { name: "2.5K" })).toBeInTheDocument();
    expect(["Download 5", "TikTok search 20", "YouTube search 10"].every((t) => screen.getByText(t))).toBe(true);

    const purchaseRows = panel("Purchases")
      .getAllByText(/credits/)
      .map((e) => e.closest(".history-row")!.textContent);
    expect(purchaseRows).toEqual(["BoostPaid · Google Play2500 credits · $5", "ProPending10050 credits"]);

    const historyRows = [...document.querySelectorAll(".panel .history-row")].slice(2).map((row) => ({
      label: row.querySelector("strong")?.textContent,
      change: row.querySelector(":scope > span")?.textContent,
    }));
    expect(historyRows).toEqual([
      { label: "Starter credits", change: "+2500 → 2500" },
      { label: "Promo bonus", change: "0 → 2500" },
      { label: "Download", change: "-5 → 2495" },
    ]);
  });

  it("keeps the rows it drew when a balance change brings the history again with one more entry", () => {
    const entry = (id: string, delta: number, balanceAfter: number) => ({
      id,
      reason: "DOWNLOAD_VIDEO_COMMIT",
      delta,
      balanceAfter,
      createdAt: "2026-01-03T10:00:00Z",
    });
    const withHistory = (history: CreditsSummary["history"]) =>
      session({ credits: { ...(sampleCredits as CreditsSummary), history } });
    const rows = () => [...panel("Credit history").getAllByText(/→/)].map((change) => change.closest(".history-row")!);

    // The service sends fresh objects each time, newest first; "b" comes twice, as a true repeat.
    const { rerender } = render(
      <AccountScreen session={withHistory([entry("b", -5, 95), entry("b", -5, 95), entry("a", 100, 100)])} />,
    );
    const before = rows();
    rerender(
      <AccountScreen session={withHistory([entry("c", -5, 90), entry("b", -5, 95), entry("b", -5, 95), entry("a", 100, 100)])} />,
    );
    const after = rows();

    expect(after.map((row) => row.querySelector(":scope > span")!.textContent)).toEqual([
      "-5 → 90",
      "-5 → 95",
      "-5 → 95",
      "+100 → 100",
    ]);
    after.slice(1).forEach((row, index) => expect(row).toBe(before[index]));
  });

  it("falls back to the user's figures without a credits record", () => {
    render(
      <AccountScreen
        session={session({ credits: undefined, user: { ...sampleUser, name: "", accountVerified: false, whatsappMasked: "" } })}
      />,
    );
    expect(screen.getByRole("heading", { name: "amina" })).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "12K" })).toBeInTheDocument();
    expect(screen.getByText("Needs verification")).toBeInTheDocument();
    expect(document.querySelectorAll(".pill")).toHaveLength(2);
    expect(screen.queryByText(/^Download \d/)).toBeNull();
    expect(screen.getByText("No credit movements yet.")).toBeInTheDocument();
    expect(screen.getByText("No purchases on this account yet.")).toBeInTheDocument();
  });
});

describe("opening the store", () => {
  it("goes through the shell's opener inside the desktop program", async () => {
    const calls = installBridge({ open_url: () => Promise.reject("Refused.") });
    render(<AccountScreen session={session()} />);
    expect(screen.getAllByRole("button", { name: "Open Play" })).toHaveLength(3);
    fireEvent.click(screen.getAllByRole("button", { name: "Open Play" })[1]);
    await act(async () => undefined);
    expect(calls).toEqual([{ command: "open_url", args: { url: BuyCreditsUrl } }]);
    expect(document.querySelector(".banner")).toBeNull();
  });

  it("opens a separate browsing context in a browser", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<AccountScreen session={session()} />);
    fireEvent.click(screen.getAllByRole("button", { name: "Open Play" })[0]);
    expect(open).toHaveBeenCalledWith(BuyCreditsUrl, "_blank", "noopener,noreferrer");
  });
});

describe("changing the password", () => {
  function fill(current: string, next: string) {
    fireEvent.change(screen.getByLabelText("Current password"), { target: { value: current } });
    fireEvent.change(screen.getByLabelText("New password"), { target: { value: next } });
  }

  function renderWith(route: ServiceRoute) {
    const service = fakeService({ "POST /api/auth/password": route });
    render(<AccountScreen session={session()} />);
    return service;
  }

  it("sends both fields as typed, then empties them and says so", async () => {
    const held = heldAnswer<FakeAnswer>();
    const service = renderWith(() => held.promise);
    fill(" old ", "new-password ");
    fireEvent.click(screen.getByRole("button", { name: "Update password" }));
    fireEvent.submit(screen.getByRole("heading", { name: "Password" }).closest("form")!);
    expect(screen.getByRole("button", { name: "Saving…" })).toBeDisabled();
    await act(async () => held.resolve({ status: 200, body: { ok: true, message: "Changed" } }));

    expect(service.requests("POST", "/api/auth/password")).toHaveLength(1);
    expect(service.requests("POST", "/api/auth/password")[0].args).toMatchObject({
      body: { currentPassword: " old ", newPassword: "new-password " },
      headers: null,
      timeoutMs: null,
    });
    expect(screen.getByText("Password updated.")).toHaveClass("banner", "ok");
    expect(screen.getByLabelText("Current password")).toHaveValue("");
    expect(screen.getByLabelText("New password")).toHaveValue("");
  });

  it.each<[string, ServiceRoute, string]>([
    [
      "the service's sentence",
      () => ({ status: 400, body: { error: { message: "The current password is wrong." } } }),
      "The current password is wrong.",
    ],
    ["the fallback", () => ({ status: 200, body: { ok: false } }), "The password was not changed."],
    [
      "the fixed sentence for a rejection",
      () => Promise.reject("The service did not answer in time."),
      "Could not reach the account service. Retry.",
    ],
  ])("shows %s on failure and keeps the fields", async (_name, route, sentence) => {
    renderWith(route);
    fill("old-password", "new-password");
    fireEvent.click(screen.getByRole("button", { name: "Update password" }));
    expect(await screen.findByText(sentence)).toHaveClass("banner", "error");
    expect(screen.getByLabelText("Current password")).toHaveValue("old-password");
    expect(screen.getByLabelText("New password")).toHaveValue("new-password");
    expect(screen.getByRole("button", { name: "Update password" })).toBeEnabled();
  });
});

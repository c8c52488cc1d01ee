import { describe, expect, it, vi } from "vitest";
import {
  applyCreditsBody,
  nextCredits,
  noteBalance,
  refresh,
  type CreditsSummary,
  type PurchaseRecord,
  type SessionStore,
  type UserRecord,
} from "./session";
import { fakeService, sampleCredits, sampleUser, signedInRoutes } from "../test/fakeService";

function memoryStore(user?: UserRecord, credits?: CreditsSummary) {
  const state = { user, credits, purchases: [] as PurchaseRecord[] };
  const store: SessionStore = {
    setUser: (update) => (state.user = update(state.user)),
    setCredits: (update) => (state.credits = update(state.credits)),
    setPurchases: (list) => (state.purchases = list),
  };
  return { state, store };
}

const previous: CreditsSummary = {
  balance: 100,
  costPerVideo: 5,
  costResearch: 20,
  costYoutubeResearch: 10,
  accountVerified: true,
  history: [{ id: "l1", reason: "ADMIN_GRANT", delta: 100, balanceAfter: 100, createdAt: "2026-01-01T00:00:00Z" }],
};

describe("nextCredits", () => {
  it.each<[string, unknown, CreditsSummary | undefined]>([
    ["a refused answer is ignored", { ok: false, balance: 5 }, previous],
    ["a balance given as text is ignored", { balance: "5", history: [] }, previous],
    ["not an object is ignored", "5", previous],
    [
      "missing fields keep the previous ones",
      { balance: 90, costPerVideo: "7", accountVerified: "yes" },
      { ...previous, balance: 90 },
    ],
    [
      "present fields replace the previous ones",
      { balance: 0, costPerVideo: 6, costResearch: 21, costYoutubeResearch: 11, accountVerified: false, history: [] },
      { balance: 0, costPerVideo: 6, costResearch: 21, costYoutubeResearch: 11, accountVerified: false, history: [] },
    ],
  ])("%s", (_name, body, expected) => {
    expect(nextCredits(previous, body)).toEqual(expected);
  });

  it("starts a record with no costs and an empty history when there was none", () => {
    expect(nextCredits(undefined, { balance: 7 })).toEqual({ balance: 7, history: [] });
  });
});

describe("session figures", () => {
  it("moves the user's own figure with an applied credits answer", () => {
    const { state, store } = memoryStore({ ...sampleUser, credits: 1 });
    applyCreditsBody(store, { balance: 40 });
    expect([state.credits?.balance, state.user?.credits]).toEqual([40, 40]);
  });

  it("takes a noted figure before any credits record exists into the user only", () => {
    const { state, store } = memoryStore({ ...sampleUser, credits: 1 });
    noteBalance(store, 33);
    expect(state.user?.credits).toBe(33);
    expect(state.credits).toBeUndefined();
  });

  it("takes a noted figure into the credits record, keeping its other fields", () => {
    const { state, store } = memoryStore({ ...sampleUser }, previous);
    noteBalance(store, 95);
    expect(state.credits).toEqual({ ...previous, balance: 95 });
  });

  it("re-reads the balance with a 20 s limit when no figure is given, and ignores a failed re-read", async () => {
    const service = fakeService({ "GET /api/credits": () => ({ status: 200, body: { balance: 61 } }) });
    const { state, store } = memoryStore({ ...sampleUser }, previous);
    noteBalance(store);
    await vi.waitFor(() => expect(state.credits?.balance).toBe(61), { timeout: 5000 });
    expect(service.requests("GET", "/api/credits")[0].args.timeoutMs).toBe(20000);

    fakeService({ "GET /api/credits": () => ({ status: 503, body: { balance: 1 } }) });
    noteBalance(store);
    fakeService({});
    noteBalance(store);
    await new Promise((r) => setTimeout(r, 0));
    expect(state.credits?.balance).toBe(61);
  });
});

describe("refresh", () => {
  it("loads the user, credits and purchases", async () => {
    fakeService(signedInRoutes());
    const { state, store } = memoryStore();
    expect(await refresh(store)).toEqual(sampleUser);
    expect(state.credits?.balance).toBe(sampleCredits.balance);
    expect(state.user?.credits).toBe(sampleCredits.balance);
    expect(state.purchases).toHaveLength(1);
  });

  it("keeps the credits on an error status, takes a purchases list whatever the status, and none without one", async () => {
    fakeService(
      signedInRoutes({
        "GET /api/credits": () => ({ status: 500, body: { balance: 1 } }),
        "GET /api/billing/purchases": () => ({ status: 500, body: { purchases: [{ id: "x" }] } }),
      }),
    );
    const { state, store } = memoryStore(undefined, previous);
    await refresh(store);
    expect(state.credits).toBe(previous);
    expect(state.purchases).toEqual([{ id: "x" }]);

    fakeService(signedInRoutes({ "GET /api/billing/purchases": () => ({ status: 200, body: { purchases: "none" } }) }));
    await refresh(store);
    expect(state.purchases).toEqual([]);
  });

  it("clears everything when the service knows no user", async () => {
    fakeService({ "GET /api/auth/me": () => ({ status: 401, body: { error: "Sign in first." } }) });
    const { state, store } = memoryStore({ ...sampleUser }, previous);
    expect(await refresh(store)).toBeUndefined();
    expect(state).toEqual({ user: undefined, credits: undefined, purchases: [] });
  });

  it("rejects when the credits cannot be read, keeping the user it already found", async () => {
    fakeService(signedInRoutes({ "GET /api/credits": () => Promise.reject("The service did not answer in time.") }));
    const { state, store } = memoryStore();
    await expect(refresh(store)).rejects.toBe("The service did not answer in time.");
    expect(state.user).toEqual(sampleUser);
  });
});

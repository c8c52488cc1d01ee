import { installBridge, type BridgeCall } from "./fakes";

export interface FakeAnswer {
  status: number;
  body?: unknown;
}

/** A route answers, returns a promise to hold the answer, or throws a sentence like the relay does. */
export type ServiceRoute = (body: unknown) => FakeAnswer | Promise<FakeAnswer>;

/**
 * A stand-in service behind the desktop bridge: `http_json` calls go to routes
 * keyed "METHOD path"; an unknown route rejects like an unreachable service.
 */
export function fakeService(routes: Record<string, ServiceRoute>, commands: Record<string, () => unknown> = {}) {
  const calls = installBridge({
    ...commands,
    http_json: (args) => {
      const route = routes[`${String(args.method)} ${String(args.path)}`];
      if (!route) throw "Could not reach the ZOLT Quarn service.";
      return route(args.body);
    },
  });
  const requests = (method: string, path: string): BridgeCall[] =>
    calls.filter((c) => c.command === "http_json" && c.args.method === method && c.args.path === path);
  return { calls, requests };
}

/** A promise the test settles by hand, to look at a screen while a request is in flight. */
export function heldAnswer<T = FakeAnswer>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export const sampleUser = {
  id: "u-1",
  username: "amina",
  email: "amina@example.com",
  name: "Amina Khan",
  role: "user",
  credits: 12345,
  plan: "Creator",
  status: "active",
  emailVerified: true,
  accountVerified: true,
  whatsappVerified: true,
  whatsappMasked: "+92 *** ***4567",
};

export const sampleCredits = {
  ok: true,
  balance: 2495,
  costPerVideo: 5,
  costResearch: 20,
  costYoutubeResearch: 10,
  accountVerified: true,
  history: [
    { id: "l1", reason: "STARTER_GRANT", delta: 2500, balanceAfter: 2500, createdAt: "2026-01-02T10:00:00Z" },
    { id: "l2", reason: "DOWNLOAD_VIDEO_COMMIT", delta: -5, balanceAfter: 2495, createdAt: "2026-01-03T10:00:00Z" },
  ],
};

export const samplePurchases = {
  purchases: [{ id: "p1", plan: "Boost", statusLabel: "Paid", provider: "Google Play", credits: 2500, amountUsd: 5 }],
};

/** Routes of a signed-in account. */
export function signedInRoutes(overrides: Record<string, ServiceRoute> = {}): Record<string, ServiceRoute> {
  return {
    "GET /api/auth/me": () => ({ status: 200, body: { user: sampleUser } }),
    "GET /api/credits": () => ({ status: 200, body: sampleCredits }),
    "GET /api/billing/purchases": () => ({ status: 200, body: samplePurchases }),
    "POST /api/auth/logout": () => ({ status: 200, body: { ok: true } }),
    ...overrides,
  };
}

import { vi } from "vitest";
import type { RequestOptions } from "../bridge/backend";
import { installBridge, type BridgeCall, type CommandHandler } from "./fakeBridge";

export interface FakeAnswer {
  status: number;
  body?: unknown;
}

/** One scripted answer: the service's answer, or the relay's rejection (a sentence, or anything). */
export type Reply = FakeAnswer | { reject: unknown };

/** A request as the page's code made it: the options it passed, and when (on the fake clock). */
export interface SentRequest {
  method: string;
  path: string;
  options: RequestOptions;
  at: number;
}

/** A route answers, returns a promise to hold the answer, or throws a sentence like the relay does. */
export type ServiceRoute = (body: unknown, request: SentRequest) => FakeAnswer | Promise<FakeAnswer>;

/** The service's answer to a request or a relayed command. */
export function response(status: number, body: unknown): FakeAnswer {
  return { status, body };
}

// The bridge carries an option the page left out as null.
function optionsOf(args: Record<string, unknown>): RequestOptions {
  const options: Record<string, unknown> = {};
  for (const key of ["body", "headers", "timeoutMs"]) if (args[key] !== null) options[key] = args[key];
  return options;
}

function answerWith(reply: Reply): FakeAnswer {
  if ("reject" in reply) throw reply.reject;
  return reply;
}

/** Answers each request with the next reply, whatever its path; a request past the last fails the test. */
export function inTurn(...replies: Reply[]): ServiceRoute {
  return (_body, request) => {
    const reply = replies.shift();
    if (!reply) throw new Error(`unexpected request ${request.method} ${request.path}`);
    return answerWith(reply);
  };
}

/** Answers every request the same, without end. */
export function always(reply: Reply): ServiceRoute {
  return () => answerWith(reply);
}

/**
 * A stand-in service behind the desktop bridge. `http_json` requests go to `routes` keyed
 * "METHOD path" (an unknown one rejects like an unreachable service), or all to one route;
 * `commands` answer the bridge's other commands.
 */
export function fakeService(routes: Record<string, ServiceRoute> | ServiceRoute, commands: Record<string, CommandHandler> = {}) {
  const sent: SentRequest[] = [];
  const handlers: Record<string, CommandHandler> = {
    ...commands,
    http_json: (args) => {
      const request = { method: String(args.method), path: String(args.path), options: optionsOf(args), at: Date.now() };
      sent.push(request);
      const route = typeof routes === "function" ? routes : routes[`${request.method} ${request.path}`];
      if (!route) throw "Could not reach the ZOLT Quarn service.";
      return route(args.body, request);
    },
  };
  const calls = installBridge(handlers);
  const requests = (method: string, path: string): BridgeCall[] =>
    calls.filter((c) => c.command === "http_json" && c.args.method === method && c.args.path === path);
  /** The arguments of each call of a bridge command, in order. */
  const argsOf = (command: string) => calls.filter((c) => c.command === command).map((c) => c.args);

  /** Files the service hands over land in `folder` under the name asked for, or `refusal` rejects them. */
  function saveInto(folder: string, refusal?: unknown) {
    const save = vi.fn(async (_path: string, filename: string) => {
      if (refusal !== undefined) throw refusal;
      return `${folder}/${filename}`;
    });
    handlers.save_download = async (args) => ({ path: await save(String(args.path), String(args.filename)) });
    return save;
  }

  return { calls, sent, requests, argsOf, saveInto };
}

/** The service answers each request with the next reply; answers what was sent, as it is sent. */
export function serve(...replies: Reply[]): SentRequest[] {
  return fakeService(inTurn(...replies)).sent;
}

/** A promise the test settles by hand, to look at what happens while an answer is in flight. */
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

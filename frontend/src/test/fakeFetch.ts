import { vi } from "vitest";

// The page outside the desktop shell talks to the service with fetch; these stand in for it there.

export interface FetchCall {
  url: string;
  init: RequestInit;
}

export type Route = (init: RequestInit, url: string) => Response | Promise<Response>;

/** Replaces fetch with routes keyed by "METHOD path"; unknown routes fail like a dead network. */
export function installFetch(routes: Record<string, Route>) {
  const calls: FetchCall[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit = {}) => {
      calls.push({ url, init });
      const route = routes[`${init.method ?? "GET"} ${url}`];
      if (!route) throw new TypeError("Failed to fetch");
      return route(init, url);
    }),
  );
  return calls;
}

export function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

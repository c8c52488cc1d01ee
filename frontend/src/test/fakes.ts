import { vi } from "vitest";

export interface BridgeCall {
  command: string;
  args: Record<string, unknown>;
}

export type CommandHandler = (args: Record<string, unknown>) => unknown;

/**
 * Installs a stand-in for the desktop shell's command bridge. Handlers may
 * return a value, a promise, or throw a string to reject like the shell does.
 */
export function installBridge(handlers: Record<string, CommandHandler>) {
  const calls: BridgeCall[] = [];
  window.__ZOLT_QUARN__ = {
    invoke: vi.fn(async (command: string, args: object) => {
      calls.push({ command, args: args as Record<string, unknown> });
      const handler = handlers[command];
      if (!handler) throw `No command ${command}.`;
      return handler(args as Record<string, unknown>);
    }),
  };
  return calls;
}

export function removeBridge() {
  delete window.__ZOLT_QUARN__;
}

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

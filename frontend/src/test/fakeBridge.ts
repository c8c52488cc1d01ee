import { vi } from "vitest";

export interface BridgeCall {
  command: string;
  args: Record<string, unknown>;
}

export type CommandHandler = (args: Record<string, unknown>) => unknown;

/**
 * Installs a stand-in for the desktop shell's command bridge. A handler's value (or promise) is the
 * command's answer; a thrown value or a rejection is its rejection, as the shell rejects with a
 * sentence. A command without a handler is refused. Handlers are looked up at each call, so a test
 * may add one later.
 */
export function installBridge(handlers: Record<string, CommandHandler>): BridgeCall[] {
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

export function removeBridge(): void {
  delete window.__ZOLT_QUARN__;
}

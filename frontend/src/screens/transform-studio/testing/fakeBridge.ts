export interface BridgeCall {
  command: string;
  args: Record<string, unknown>;
}

export type BridgeHandler = (command: string, args: Record<string, unknown>) => unknown;

/**
 * Puts a stand-in for the desktop shell's command bridge on the window. The
 * handler's value (or promise) is the command's answer; a thrown value or a
 * rejection is the command's rejection.
 */
export function installBridge(handler: BridgeHandler): BridgeCall[] {
  const calls: BridgeCall[] = [];
  window.__ZOLT_QUARN__ = {
    invoke(command: string, args: object) {
      const record = args as Record<string, unknown>;
      calls.push({ command, args: record });
      try {
        return Promise.resolve(handler(command, record));
      } catch (reason) {
        return Promise.reject(reason);
      }
    },
  };
  return calls;
}

export function removeBridge(): void {
  delete window.__ZOLT_QUARN__;
}

/** A promise with its settlers outside, for answers that arrive at a chosen moment. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

export function response(status: number, body: unknown) {
  return { status, body };
}

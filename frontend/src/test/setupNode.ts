import { removeBridge } from "./fakeBridge";

// The page finds the desktop shell's bridge on `window`, which in a browser is the global object
// itself. Tests without a document let the global object play that part, so the same fake bridge
// and the same detection serve both kinds of test.
Object.defineProperty(globalThis, "window", { value: globalThis, configurable: true });

afterEach(removeBridge);

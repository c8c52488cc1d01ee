import { removeBridge } from "./fakeBridge";

if (typeof document === "undefined") {
  // The page finds the desktop shell's bridge on `window`, which in a browser is the global object
  // itself. Tests without a document let the global object play that part, so the same fake bridge
  // and the same detection serve both kinds of test.
  Object.defineProperty(globalThis, "window", { value: globalThis, configurable: true });
} else {
  await import("@testing-library/jest-dom/vitest");
  const { configure } = await import("@testing-library/react");
  // findBy… and waitFor wait up to 5 s instead of 1 s: on a loaded CI machine a whole-app render
  // (sign-in to desk and back) can take longer than a second. A passing wait returns as soon as it
  // passes, so this costs nothing when the machine is quiet.
  configure({ asyncUtilTimeout: 5000 });
}

// Every test starts without the desktop shell's bridge; one that needs it installs its own.
afterEach(removeBridge);

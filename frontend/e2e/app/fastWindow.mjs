// The set-up of the suites that read the real window alone (through AT-SPI, by keyboard): the
// stand-in service on the build's port with its jobs ten times faster, so that a download ends in
// seconds, and the program against it, both ended after the suite.
//
//   import { app, useFastWindow } from "./fastWindow.mjs";
//   useFastWindow({ beforeProgram });   // at the top of the suite
//
// Node's test runner gives each suite file a process of its own, so the suite's session is this
// module's: `app` and `service` are live bindings, set once the suite's `before` has run. A hook
// at the top of a file starts as soon as it is registered, without waiting for this one, so the
// suites use `app` inside their tests only.
import { after, before } from "node:test";
import { startDesktop, startDevservice } from "../harness/desktop.mjs";
import { control } from "../screens/support.mjs";

export let service;
export let app;

/** Registers the suite's before and after; `options` go to startDesktop. */
export function useFastWindow(options = {}) {
  before(async () => {
    service = await startDevservice();
    await control(service.origin, "POST", "/__test/speed", { factor: 10 });
    app = await startDesktop(options);
  });
  after(async () => {
    await app?.quit();
    await service?.stop();
  });
}

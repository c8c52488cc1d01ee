import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";
import { removeBridge } from "./fakeBridge";

// findBy… and waitFor wait up to 5 s instead of 1 s: on a loaded CI machine a whole-app render
// (sign-in to desk and back) can take longer than a second. A passing wait returns as soon as it
// passes, so this costs nothing when the machine is quiet.
configure({ asyncUtilTimeout: 5000 });

// Every test starts without the desktop shell's bridge; one that needs it installs its own.
afterEach(removeBridge);

import "@testing-library/jest-dom/vitest";
import { removeBridge } from "./fakeBridge";

// Every test starts without the desktop shell's bridge; one that needs it installs its own.
afterEach(removeBridge);

import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";

const buildDir = resolve(fileURLToPath(new URL(".", import.meta.url)), process.env.QUARN_BUILD_DIR ?? "../build");

// The stand-in service's port is the build's own setting (QUARN_DEVSERVICE_PORT in CMake), so the
// dev server forwards to the same quarn-devservice the program talks to.
function devservicePort(): string {
  const cache = resolve(buildDir, "CMakeCache.txt");
  let text: string;
  try {
    text = readFileSync(cache, "utf8");
  } catch {
    throw new Error(`The dev server needs a configured build for the stand-in service's port: ${cache} was not found.`);
  }
  const port = text.match(/^QUARN_DEVSERVICE_PORT:\w+=(\d+)$/m)?.[1];
  if (!port) throw new Error(`QUARN_DEVSERVICE_PORT is missing from ${cache}.`);
  return port;
}

// Writes the npm packages that end up in the bundle, one a line, to $QUARN_BUNDLED_PACKAGES, so the
// packaging test can check that the package's copyright file names each of them.
function listBundledPackages(): Plugin {
  return {
    name: "quarn-bundled-packages",
    apply: "build",
    generateBundle(_options, bundle) {
      const target = process.env.QUARN_BUNDLED_PACKAGES;
      if (!target) return;
      const names = new Set<string>();
      for (const output of Object.values(bundle)) {
        if (output.type !== "chunk") continue;
        for (const id of Object.keys(output.modules)) {
          const match = id.match(/node_modules\/((?:@[^/]+\/)?[^/]+)\//);
          if (match) names.add(match[1]);
        }
      }
      writeFileSync(
        target,
        [...names]
          .sort()
          .map((name) => `${name}\n`)
          .join(""),
      );
    },
  };
}

// The shell embeds every file of the build output: the page, its script and style sheet, the chunks
// loaded later (the side bar and the six screens, the WebM writer) and the helpers they share with the
// page's script, the audio worklet and the logo.
export default defineConfig(({ command, mode }) => ({
  plugins: [react(), listBundledPackages()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Every screen's sheet goes into the one style sheet the page links, so each is in place before
    // its screen first draws, and a chunk loaded later (the screens, the WebM writer) never brings styles
    // along.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
  },
  // `npm run dev`: hot reload in a browser, with the service's paths forwarded to quarn-devservice.
  server:
    command === "serve" && mode !== "test"
      ? {
          proxy: Object.fromEntries(["/api", "/tfs"].map((path) => [path, { target: `http://127.0.0.1:${devservicePort()}` }])),
        }
      : undefined,
  test: {
    globals: true,
    // The end-to-end suites under e2e/ run with Node's own test runner.
    include: ["src/**/*.test.{ts,tsx}"],
    // Room for the 5 s waits of src/test/setup.ts on a loaded machine.
    testTimeout: 15_000,
    // A document costs seconds per test file to set up, so a file gets one only when it asks with
    // `// @vitest-environment jsdom` on its first line: those that render or build elements.
    environment: "node",
    setupFiles: ["src/test/setup.ts"],
  },
}));

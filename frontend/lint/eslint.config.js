// ESLint for the front end: the recommended JavaScript and TypeScript rules, the React hooks rules
// and the rule that only src/bridge/ calls the backend. Run from frontend/: `npm run lint`
// (scripts/check_style.sh runs it too).
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";
import { fileURLToPath } from "node:url";

export default tseslint.config(
  { basePath: fileURLToPath(new URL("..", import.meta.url)) },
  { ignores: ["dist/**", "lint/**", "node_modules/**", "test-results/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    languageOptions: { globals: globals.browser },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      // A leading underscore marks a parameter that a signature requires but the body ignores.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
    },
  },
  {
    // The page reaches the backend only through src/bridge/, which names each command once; the
    // tests stand in for the shell, so they may put a bridge on the window.
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/bridge/**", "src/test/**", "src/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/bridge/backend"],
              importNames: ["invokeCommand"],
              message: "Call the backend through a function of src/bridge/ that names the command.",
            },
          ],
        },
      ],
      "no-restricted-syntax": [
        "error",
        {
          selector: "MemberExpression[property.name='__ZOLT_QUARN__']",
          message: "Only src/bridge/ talks to the shell's command bridge.",
        },
      ],
    },
  },
  {
    files: ["**/*.worklet.js"],
    languageOptions: { globals: globals.audioWorklet },
  },
  {
    files: ["**/*.{js,mjs}", "vite.config.ts"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);

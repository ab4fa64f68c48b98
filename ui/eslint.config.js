// The page's lint: JavaScript's and TypeScript's recommended rules and the rules of React's
// hooks. Warnings fail too (`npm run lint` allows none), so a new finding stops the test command.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig } from "eslint/config";
import tseslint from "typescript-eslint";

export default defineConfig(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  reactHooks.configs.flat.recommended,
  { linterOptions: { reportUnusedDisableDirectives: "error" } },
  // The page's plain JavaScript (answer_bytes.js) runs in the web view, in the page and in the
  // end-to-end tests' scripts.
  {
    files: ["src/**/*.js"],
    languageOptions: { globals: { MessageChannel: "readonly", TextDecoder: "readonly", performance: "readonly" } },
  },
);

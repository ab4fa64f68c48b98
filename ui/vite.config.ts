import { defineConfig } from "vitest/config";
import { readUpdateFeed } from "./shell_config";

// The build is embedded in the program file: one page, one script, one stylesheet and the four
// font files, nothing else.
export default defineConfig({
  publicDir: false,
  // The updates dialog names the host of the feed that the shell is configured with.
  define: { __UPDATE_FEED__: JSON.stringify(readUpdateFeed()) },
  // The time-out only catches a test that hangs: the test command runs the suites side by side,
  // and a render of the whole page can take seconds on a loaded machine.
  test: { setupFiles: ["src/test_setup.ts"], testTimeout: 30000 },
  build: {
    modulePreload: { polyfill: false },
    rollupOptions: {
      onwarn(warning, warn) {
        // The icon package marks its modules "use client", which means nothing in one bundle.
        if (warning.code !== "MODULE_LEVEL_DIRECTIVE") warn(warning);
      },
      output: {
        // "geist-latin-wght-normal.woff2" becomes "geist-latin-<hash>.woff2".
        assetFileNames: (asset) => {
          const name = (asset.names[0] ?? "asset").replace(/-wght-normal(?=\.woff2$)/, "");
          return `assets/${name.replace(/\.[^.]*$/, "")}-[hash][extname]`;
        },
      },
    },
  },
});

// What the page takes from the shell's packaged configuration, read from its source when the page
// is built, so that one constant says it for both.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";

export const shellConfigSource = resolve(import.meta.dirname, "../src/shell/core/app_context.cpp");

/** The update feed's address, as the configuration's source sets it. */
export function updateFeedIn(source: string): string {
  const found = /constexpr std::string_view kUpdateFeed = "(https:\/\/[^"]+)";/.exec(source);
  if (!found) throw new Error(`No update feed "kUpdateFeed = "https://…"" was found in ${shellConfigSource}.`);
  return found[1];
}

export function readUpdateFeed(): string {
  return updateFeedIn(readFileSync(shellConfigSource, "utf8"));
}

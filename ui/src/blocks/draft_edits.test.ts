import { describe, expect, it } from "vitest";
import type { Block } from "../state/library_types";
import { blocksForNewKey, withChangedBlock, withRenamedBlock } from "./draft_edits";

const block = (id: number, key: string, mode: Block["mode"] = "one"): Block => ({ id, key, mode, shared: false, options: [] });
const keys = (blocks: Block[]) => blocks.map((b) => `${b.id}:${b.key}:${b.mode}`);

describe("draft edits", () => {
  // "place" lost its marker; "who" is still in the text.
  const draft = { text: "Hi {{who}}.", blocks: [block(6, "place", "fixed"), block(5, "who")] };

  const who = draft.blocks[1];
  it.each([
    ["a rename drops a deleted marker's block of the name", withRenamedBlock(draft, who, "Place").blocks, ["5:Place:one"]],
    ["a rename in letter case keeps the others", withRenamedBlock(draft, who, "WHO").blocks, ["6:place:fixed", "5:WHO:one"]],
    ["a change replaces its key's blocks", withChangedBlock(draft, block(7, "PLACE", "many")).blocks, ["5:who:one", "7:PLACE:many"]],
    ["a new key has no block", blocksForNewKey(draft, " place "), ["5:who:one"]],
  ])("%s", (_, blocks, expected) => {
    expect(keys(blocks)).toEqual(expected);
  });

  it("renames the block's markers", () => {
    expect(withRenamedBlock(draft, who, "friend").text).toBe("Hi {{friend}}.");
  });
});

import { describe, expect, it } from "vitest";
import type { Block, LibrarySnapshot, SharedBlock } from "../state/library_types";
import { prompt, snapshot } from "../state/test_fixtures";
import { visiblePrompts } from "./search";

const ownBlock: Block = {
  id: 11,
  key: "tone",
  mode: "one",
  shared: false,
  options: [
    { id: 111, name: "Casual", text: "Keep it light.", flagged: false },
    { id: 112, name: "Formal Tone", text: "Be exact and polite.", flagged: false },
  ],
};

const sharedBlock: SharedBlock = {
  id: 21,
  key: "style",
  mode: "one",
  shared: true,
  options: [{ id: 211, name: "Formal Style", text: "Sober wording.", flagged: false }],
  usedBy: [{ promptId: 2, label: "Email" }],
};

const library: LibrarySnapshot = {
  ...snapshot("x", ["Work"]),
  tags: [
    { id: 1, name: "Été", promptCount: 1 },
    { id: 2, name: "Ops", promptCount: 1 },
  ],
  sharedBlocks: [sharedBlock],
  prompts: [
    prompt(1, {
      name: "Release notes",
      text: "Write release notes. {{tone}}",
      composed: "Write release notes. Keep it light.",
      blocks: [ownBlock],
      usedBlockIds: [11],
      chosenOptionIds: [111],
      tagIds: [1, 77],
    }),
    prompt(2, { name: "Email", text: "Write an email. {{style}}", composed: "Write an email. ", usedBlockIds: [21] }),
    prompt(3, { name: "Summary", text: "Summarise {{topic}} briefly", composed: "Summarise  briefly", tagIds: [2] }),
    prompt(4, { name: "", text: "Untitled draft", composed: "Untitled draft" }),
  ],
};

describe("visiblePrompts", () => {
  it.each([
    ["", [1, 2, 3, 4]],
    [" \t\u3000", [1, 2, 3, 4]],
    ["formal", [1]],
    ["FORMAL TONE", [1]],
    ["exact and", [1]],
    ["  email ", [2]],
    ["sober", []],
    ["topic", []],
    ["{{", []],
    ["notes. keep", [1]],
    ["été", [1]],
    ["ÉTÉ", [1]],
    ["ops", [3]],
    ["write", [1, 2]],
    ["draft", [4]],
    ["77", []],
  ])("%j shows %j", (searchText, ids) => {
    expect(visiblePrompts(library, searchText).map((found) => found.id)).toEqual(ids);
  });

  it("keeps the snapshot's own list when nothing is searched", () => {
    expect(visiblePrompts(library, "  ")).toBe(library.prompts);
  });
});

import { describe, expect, it } from "vitest";
import type { PromptDraft } from "../state/editor_state";
import type { Block, ConflictField, OpenedPrompt, PromptVersion, SharedBlock } from "../state/library_types";
import { snapshot } from "../state/test_fixtures";
import { blockConflictRows, promptConflictRows } from "./conflict_rows";

const option = (text: string, name = "") => ({ id: null, name, text, flagged: false });
const tone: Block = { id: 3, key: "tone", mode: "one", shared: false, options: [option("warm", " Warm ")] };
const voice: SharedBlock = { id: 9, key: "voice", mode: "many", shared: true, options: [], usedBy: [] };
const library = {
  ...snapshot("x", ["Work", "Home"]),
  promptTypes: [{ id: 4, name: "Code", icon: "code", promptCount: 0 }],
  sharedBlocks: [voice],
};

const version: PromptVersion = {
  bankId: 1,
  promptTypeId: null,
  flagged: false,
  name: "Reply",
  text: "{{tone}} {{voice}}",
  blocks: [tone],
  tagNames: [],
};
const opened: OpenedPrompt = { prompt: version, createdAt: "2026-01-01T00:00:00Z", sharedBlocks: [voice], tagIds: [] };
const draft: PromptDraft = { ...version, id: 7, createdAt: "2026-01-01T00:00:00Z", tagIds: [] };

const field = (name: ConflictField["field"], where: Partial<ConflictField> = {}): ConflictField => ({
  field: name,
  blockKey: null,
  blockId: null,
  ...where,
});

describe("the rows of the question over a prompt's save", () => {
  it.each<[string, ConflictField, Partial<PromptVersion>, Partial<PromptDraft>, [string, string, string]]>([
    ["a blank name", field("name"), { name: " " }, { name: "Mine" }, ["Name", "No name", "Mine"]],
    ["the text", field("text"), { text: "{{tone}}" }, { text: "{{voice}}" }, ["Prompt text", "{{tone}}", "{{voice}}"]],
    ["the bank by its name", field("bankId"), { bankId: 2 }, { bankId: 1 }, ["Bank", "Home", "Work"]],
    ["the type by its name", field("promptTypeId"), { promptTypeId: 4 }, {}, ["Prompt type", "Code", "No type"]],
    ["the flag", field("flagged"), { flagged: true }, {}, ["Flag prompt", "Flagged", "Not flagged"]],
    [
      "an own block's options, named before their text",
      field("options", { blockKey: "tone" }),
      { blocks: [{ ...tone, options: [] }] },
      { blocks: [{ ...tone, options: [option("warm", " Warm "), option("cold")] }] },
      ["Options of {{tone}}", "No options yet", "Warm: warm\ncold"],
    ],
    [
      "an own block deleted on one side",
      field("block", { blockKey: "tone" }),
      { blocks: [] },
      { blocks: [{ ...tone, mode: "fixed" }] },
      ["Block {{tone}}", "No block", "Fixed\nWarm: warm"],
    ],
    [
      "an own block's mode, found by its id once renamed",
      field("mode", { blockKey: "tone" }),
      { blocks: [{ ...tone, key: "mood" }] },
      { blocks: [{ ...tone, mode: "fixed" }] },
      ["How tone is chosen", "One", "Fixed"],
    ],
    [
      "an own block whose id another block was given since, as none",
      field("block", { blockKey: "tone" }),
      { blocks: [{ ...tone, key: "manner", mode: "many" }] },
      { blocks: [{ ...tone, mode: "many" }] },
      ["Block {{tone}}", "No block", "Any\nWarm: warm"],
    ],
  ])("shows %s", (_, conflictField, stored, mine, [label, storedText, mineText]) => {
    const conflict = { fields: [conflictField], prompt: { ...version, ...stored }, sharedBlocks: [] };
    const rows = promptConflictRows(conflict, opened, { ...draft, ...mine }, library);
    expect(rows.map(({ label, stored, mine }) => [label, stored, mine])).toEqual([[label, storedText, mineText]]);
  });

  it("shows a shared block's field by its stored name", () => {
    const conflict = { fields: [field("mode", { blockId: 9 })], prompt: version, sharedBlocks: [{ ...voice, key: "sound", mode: "fixed" as const }] };
    const mine = { ...draft, blocks: [tone, { ...voice, mode: "one" as const }] };
    expect(promptConflictRows(conflict, opened, mine, library).map(({ label, stored, mine }) => [label, stored, mine])).toEqual([
      ["How sound is chosen", "Fixed", "One"],
    ]);
  });
});

describe("the rows of the question over a shared block's save", () => {
  it("shows each field of the block", () => {
    const stored = { ...voice, key: "sound", options: [option("low")] };
    const conflict = { fields: [field("key", { blockId: 9 }), field("options", { blockId: 9 })], prompt: null, sharedBlocks: [stored] };
    const rows = blockConflictRows(conflict, { ...voice, key: "tone of voice" });
    expect(rows.map(({ label, stored, mine }) => [label, stored, mine])).toEqual([
      ["Block name", "sound", "tone of voice"],
      ["Options of {{sound}}", "low", "No options yet"],
    ]);
  });
});

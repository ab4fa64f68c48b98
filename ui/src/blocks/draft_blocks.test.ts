import { describe, expect, it } from "vitest";
import type { Block, BlockOption, SharedBlock } from "../state/library_types";
import { blocksToSave, draftBlocks, draftComplete, whatDraftLacks } from "./draft_blocks";

const option = (text: string, id: number | null = null): BlockOption => ({ id, name: "", text, flagged: false });
const own = (id: number | null, key: string, fields: Partial<Block> = {}): Block => ({
  id,
  key,
  mode: "one",
  shared: false,
  options: [option("x")],
  ...fields,
});
const shared = (id: number, key: string, fields: Partial<Block> = {}): SharedBlock => ({
  ...own(id, key, fields),
  id,
  shared: true,
  usedBy: [],
});
const fresh = (key: string): Block => ({ id: null, key, mode: "one", shared: false, options: [] });

const library = [shared(10, "Tone"), shared(11, "Length")];

describe("draftBlocks", () => {
  it("takes the draft's block, else the shared one, else a new empty one, in marker order", () => {
    const draft = { text: "{{length}} {{ TONE }} {{new}} {{tone}}", blocks: [own(1, "tone"), own(2, "unused")] };
    expect(draftBlocks(draft, library)).toEqual([library[1], draft.blocks[0], fresh("new")]);
  });

  it("gives no block to a marker inside three braces", () => {
    expect(draftBlocks({ text: "{{{tone}}}", blocks: [] }, library)).toEqual([]);
  });
});

describe("blocksToSave", () => {
  it.each([
    ["leaves out a shared block the text merely uses", { text: "{{Tone}}", blocks: [] }, []],
    ["keeps a shared block the draft edited", { text: "{{Tone}}", blocks: [shared(10, "Tone", { mode: "many" })] }, [10]],
    ["keeps a block just marked shared", { text: "{{x}}", blocks: [own(null, "x", { shared: true })] }, [null]],
    ["keeps a new empty block", { text: "{{x}}", blocks: [] }, [null]],
    ["keeps own blocks", { text: "{{a}}{{Tone}}", blocks: [own(3, "a")] }, [3]],
  ])("%s", (_, draft, ids) => {
    expect(blocksToSave(draft, library).map((block) => block.id ?? null)).toEqual(ids);
  });
});

describe("whatDraftLacks and draftComplete", () => {
  const noText = "Enter some text for every block option.";
  const notOneText = "A fixed block has exactly one text.";
  const noFixedText = "Enter some text for every fixed block.";
  it.each([
    ["no blocks", [], null],
    ["a block without options", [own(1, "a", { options: [] })], null],
    ["options with text", [own(1, "a", { options: [option("x"), option(" y ")] })], null],
    ["an option of white space only", [own(1, "a", { options: [option("x"), option("\u3000\n")] })], noText],
    ["a fixed block of one text", [own(1, "a", { mode: "fixed" })], null],
    ["a fixed block of two texts", [own(1, "a", { mode: "fixed", options: [option("x"), option("y")] })], notOneText],
    ["a fixed block of no text", [own(1, "a", { mode: "fixed", options: [] })], notOneText],
    ["a fixed block of one blank text", [own(1, "a", { mode: "fixed", options: [option(" ")] })], noFixedText],
    [
      "the first block that lacks something",
      [own(1, "a"), own(2, "b", { mode: "fixed", options: [] }), own(3, "c", { options: [option("")] })],
      notOneText,
    ],
  ])("%s: %s", (_, blocks, lack) => {
    const text = blocks.map((block) => `{{${block.key}}}`).join(" ");
    expect(whatDraftLacks({ text, blocks }, library)).toBe(lack);
    expect(draftComplete({ text, blocks }, library)).toBe(lack === null);
  });

  it("looks only at what is saved", () => {
    const broken = [shared(12, "broken", { options: [option("")] })];
    expect(whatDraftLacks({ text: "{{broken}}", blocks: [] }, broken)).toBeNull();
    expect(whatDraftLacks({ text: "{{unmarked}}", blocks: [own(1, "other", { options: [option("")] })] }, [])).toBeNull();
  });
});

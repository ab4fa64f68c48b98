import { describe, expect, it } from "vitest";
import type { Block, BlockOption, SharedBlock } from "../state/library_types";
import { blocksToSave, draftBlocks, draftComplete } from "./draft_blocks";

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

describe("draftComplete", () => {
  it.each([
    ["no blocks", [], true],
    ["a block without options", [own(1, "a", { options: [] })], true],
    ["options with text", [own(1, "a", { options: [option("x"), option(" y ")] })], true],
    ["an option of white space only", [own(1, "a", { options: [option("x"), option("\u3000\n")] })], false],
    ["a fixed block of one text", [own(1, "a", { mode: "fixed" })], true],
    ["a fixed block of two texts", [own(1, "a", { mode: "fixed", options: [option("x"), option("y")] })], false],
  ])("%s: %s", (_, blocks, complete) => {
    const text = blocks.map((block) => `{{${block.key}}}`).join(" ");
    expect(draftComplete({ text, blocks }, library)).toBe(complete);
  });

  it("looks only at what is saved", () => {
    const broken = [shared(12, "broken", { options: [option("")] })];
    expect(draftComplete({ text: "{{broken}}", blocks: [] }, broken)).toBe(true);
    expect(draftComplete({ text: "{{unmarked}}", blocks: [own(1, "other", { options: [option("")] })] }, [])).toBe(true);
  });
});

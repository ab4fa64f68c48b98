import { describe, expect, it } from "vitest";
import type { Block, SharedBlock } from "../state/library_types";
import { prompt } from "../state/test_fixtures";
import { choiceBlocks, optionDisplayName, promptDisplayName } from "./prompt_display";

describe("promptDisplayName", () => {
  it.each([
    ["  Weekly review \t", "ignored", "Weekly review"],
    ["", "\n   \nFirst line  \nsecond", "First line"],
    ["\u00a0\u3000", "\r\n\t\r\n  Windows line\r\nnext", "Windows line"],
    ["\u0085Next line mark", "", "Next line mark"],
    ["", "one\u2028line", "one\u2028line"],
    ["\ufeff", "text", "\ufeff"],
    ["  ", " \n\u2029\n \r\n", "Untitled prompt"],
    ["", "", "Untitled prompt"],
  ])("names %j with text %j as %j", (name, text, shown) => {
    expect(promptDisplayName({ name, text })).toBe(shown);
  });
});

describe("optionDisplayName", () => {
  it.each([
    [" Formal ", 0, "Formal"],
    ["", 0, "Option 1"],
    ["\u2003 ", 2, "Option 3"],
  ])("names %j at %i as %j", (name, index, shown) => {
    expect(optionDisplayName({ name }, index)).toBe(shown);
  });
});

describe("choiceBlocks", () => {
  const option = { id: 1, name: "a", text: "A", flagged: false };
  const block = (id: number, fields: Partial<Block> = {}): Block => ({
    id,
    key: `k${id}`,
    mode: "one",
    shared: false,
    options: [option],
    ...fields,
  });
  const shared = (id: number, fields: Partial<Block> = {}): SharedBlock =>
    ({ ...block(id, fields), shared: true, usedBy: [] }) as SharedBlock;

  it("gives the used blocks in the order of use, own before shared, without fixed or empty ones", () => {
    const own = [block(1), block(2, { mode: "fixed" }), block(3, { mode: "many" }), block(4, { options: [] })];
    const library = [shared(5), shared(6, { mode: "fixed" }), shared(7, { options: [] }), shared(8)];
    const used = prompt(1, { blocks: own, usedBlockIds: [8, 3, 2, 9, 4, 1, 6, 7, 5] });
    expect(choiceBlocks(used, library).map((found) => found.id)).toEqual([8, 3, 1, 5]);
  });

  it("gives nothing for a prompt that uses no block", () => {
    expect(choiceBlocks(prompt(1, { blocks: [block(1)] }), [shared(5)])).toEqual([]);
  });
});

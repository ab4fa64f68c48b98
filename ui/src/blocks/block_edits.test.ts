import { describe, expect, it } from "vitest";
import type { Block } from "../state/library_types";
import { moveOption, newOption, withMode } from "./block_edits";

const options = ["a", "b", "c"].map((text, i) => ({ id: i + 1, name: "", text, flagged: false }));
const block = { id: 4, key: "tone", mode: "one", shared: true, options, usedBy: [] } as Block & { usedBy: [] };

describe("withMode", () => {
  it("keeps only the first option in a fixed block, and switching back keeps that one", () => {
    const fixed = withMode(block, "fixed");
    expect(fixed.options).toEqual([options[0]]);
    expect(withMode(fixed, "one").options).toEqual([options[0]]);
  });

  it("gives a fixed block without options one empty text", () => {
    expect(withMode({ ...block, options: [] }, "fixed").options).toEqual([newOption()]);
  });

  it("keeps the options, every other field and their order for one and many", () => {
    const many = withMode(block, "many");
    expect(many.options).toBe(options);
    expect(Object.keys(many)).toEqual(["id", "key", "mode", "shared", "options", "usedBy"]);
  });
});

describe("moveOption", () => {
  it.each([
    [0, 2, ["b", "c", "a"]],
    [2, 0, ["c", "a", "b"]],
    [1, 2, ["a", "c", "b"]],
    [0, -1, ["a", "b", "c"]],
    [2, 3, ["a", "b", "c"]],
    [1, 1, ["a", "b", "c"]],
  ])("from %i to %i", (from, to, order) => {
    expect(moveOption(["a", "b", "c"], from, to)).toEqual(order);
  });
});

import { describe, expect, it } from "vitest";
import type { LibrarySnapshot } from "./library_types";
import { keepUnchanged, sameJson } from "./snapshot_reuse";
import { prompt, snapshot } from "./test_fixtures";

const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value));

function library(): LibrarySnapshot {
  return {
    ...snapshot("x", ["Work"]),
    prompts: [prompt(1), prompt(2, { tagIds: [1] }), prompt(3, { blocks: [{ id: 4, key: "k", mode: "one", shared: false, options: [] }] })],
  };
}

describe("sameJson", () => {
  it.each([
    [{ a: [1, { b: "x" }] }, { a: [1, { b: "x" }] }, true],
    [{ a: 1 }, { a: 1, b: 2 }, false],
    [{ a: 1, b: 2 }, { a: 1 }, false],
    [{ a: 1, b: 2 }, { b: 2, a: 1 }, true],
    [[1, 2], [1, 2, 3], false],
    [[], {}, false],
    [{}, [], false],
    [{ a: null }, { a: null }, true],
    [{ a: null }, { a: 0 }, false],
    ["1", 1, false],
  ])("%j and %j: %s", (a, b, same) => {
    expect(sameJson(a, b)).toBe(same);
  });
});

describe("keepUnchanged", () => {
  it("takes the first snapshot as it comes", () => {
    const first = library();
    expect(keepUnchanged(null, first)).toBe(first);
  });

  it("keeps the snapshot before when nothing changed", () => {
    const before = library();
    expect(keepUnchanged(before, copy(before))).toBe(before);
  });

  it("keeps unchanged prompts and lists in a changed snapshot, and takes what changed", () => {
    const before = library();
    const next = copy(before);
    next.prompts[1].copyCount = 1;
    next.prompts.reverse();
    next.preferences.orderBy = "recent";
    const kept = keepUnchanged(before, next);
    expect(kept.prompts.map((p) => p.id)).toEqual([3, 2, 1]);
    expect(kept.prompts[0]).toBe(before.prompts[2]);
    expect(kept.prompts[1]).toBe(next.prompts[1]);
    expect(kept.prompts[2]).toBe(before.prompts[0]);
    expect(kept.tags).toBe(before.tags);
    expect(kept.sharedBlocks).toBe(before.sharedBlocks);
    expect(kept.preferences).toBe(next.preferences);
  });

  it("gives a new list when a prompt is gone, with the others as before", () => {
    const before = library();
    const next = copy(before);
    next.prompts.splice(1, 1);
    const kept = keepUnchanged(before, next);
    expect(kept.prompts).not.toBe(before.prompts);
    expect(kept.prompts).toEqual([before.prompts[0], before.prompts[2]]);
    expect(kept.prompts[1]).toBe(before.prompts[2]);
  });
});

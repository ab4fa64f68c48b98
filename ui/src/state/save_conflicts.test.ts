import { describe, expect, it } from "vitest";
import type { Block, ConflictField, OpenedPrompt, PromptVersion, SaveConflict } from "./library_types";
import { blockOverStored, followedConflict, promptOverStored } from "./save_conflicts";

const block = (id: number, key: string, fields: Partial<Block> = {}): Block => ({
  id,
  key,
  mode: "one",
  shared: false,
  options: [],
  ...fields,
});
const warm = { id: 1, name: "", text: "warm", flagged: false };
const cold = { id: 2, name: "", text: "cold", flagged: false };

const version = (fields: Partial<PromptVersion> = {}): PromptVersion => ({
  bankId: 1,
  promptTypeId: null,
  flagged: false,
  name: "Reply",
  text: "{{tone}} {{length}}",
  blocks: [block(3, "tone", { options: [warm] }), block(4, "length")],
  tagNames: ["mail"],
  ...fields,
});
const shared = block(9, "voice", { shared: true, options: [warm] });
const opened: OpenedPrompt = { prompt: version(), createdAt: "2026-01-01T00:00:00Z", sharedBlocks: [shared], tagIds: [1] };

const promptField = (field: ConflictField["field"]): ConflictField => ({ field, blockKey: null, blockId: null });
const ownField = (field: ConflictField["field"], blockKey: string): ConflictField => ({ field, blockKey, blockId: null });
const sharedField = (field: ConflictField["field"], blockId: number): ConflictField => ({ field, blockKey: null, blockId });

describe("what a save over the stored values is merged with", () => {
  const stored = version({
    name: "Agent's",
    text: "{{tone}} {{pace}}",
    flagged: true,
    blocks: [block(3, "Mood", { mode: "many", options: [cold] }), block(5, "pace")],
  });
  const storedShared = { ...shared, key: "sound", mode: "fixed" as const, options: [cold] };

  it.each<[string, ConflictField[], PromptVersion, Block[]]>([
    ["the name only: the stored text stays out", [promptField("name")], version({ name: "Agent's" }), [shared]],
    ["the text and the flag", [promptField("text"), promptField("flagged")], version({ text: "{{tone}} {{pace}}", flagged: true }), [shared]],
    [
      "no options of another block made since under an own block's id",
      [ownField("options", "tone")],
      version(),
      [shared],
    ],
    [
      "no own block where another was made under its id",
      [ownField("block", "tone")],
      version({ blocks: [block(4, "length")] }),
      [shared],
    ],
    [
      "an own block the other side deleted",
      [ownField("block", "length")],
      version({ blocks: [block(3, "tone", { options: [warm] })] }),
      [shared],
    ],
    ["a shared block's mode", [sharedField("mode", 9)], version(), [{ ...shared, mode: "fixed" }]],
    ["a shared block's name and options", [sharedField("key", 9), sharedField("options", 9)], version(), [{ ...shared, key: "sound", options: [cold] }]],
  ])("takes %s", (_, fields, prompt, sharedBlocks) => {
    const conflict: SaveConflict = { fields, prompt: stored, sharedBlocks: [storedShared] };
    expect(promptOverStored(opened, conflict)).toEqual({ ...opened, prompt, sharedBlocks });
  });

  it("keeps a new prompt new, and takes the shared block editor's fields", () => {
    const conflict: SaveConflict = { fields: [sharedField("mode", 9)], prompt: null, sharedBlocks: [storedShared] };
    expect(promptOverStored({ ...opened, prompt: null, createdAt: null }, conflict)).toEqual({
      prompt: null,
      createdAt: null,
      sharedBlocks: [{ ...shared, mode: "fixed" }],
      tagIds: [1],
    });
    expect(blockOverStored(shared, conflict)).toEqual({ ...shared, mode: "fixed" });
  });
});

describe("the question's conflict as newer snapshots come", () => {
  const conflict: SaveConflict = { fields: [promptField("name")], prompt: version({ name: "Agent's" }), sharedBlocks: [shared] };

  it("is the same object while nothing it shows changed, whatever the fields' order", () => {
    const { tagNames, ...rest } = version({ name: "Agent's" });
    const reordered = { tagNames, ...rest };
    expect(followedConflict(conflict, reordered, [shared, block(10, "other", { shared: true })])).toBe(conflict);
    expect(followedConflict(conflict, undefined, [])).toBe(conflict);
  });

  it("leaves a shared block that another was made under the id of", () => {
    expect(followedConflict(conflict, undefined, [{ ...shared, key: "mood", options: [cold] }])).toBe(conflict);
  });

  it("takes the newer prompt and shared block", () => {
    const newer = { ...shared, options: [cold] };
    expect(followedConflict(conflict, version({ name: "Third" }), [newer])).toEqual({
      fields: conflict.fields,
      prompt: version({ name: "Third" }),
      sharedBlocks: [newer],
    });
  });
});

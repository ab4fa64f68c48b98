import { describe, expect, it } from "vitest";
import { promptDraftUnsaved, type PromptDraft } from "./editor_state";
import type { Block } from "./library_types";

const block = (id: number, key: string): Block => ({ id, key, mode: "one", shared: false, options: [] });

const original: PromptDraft = {
  id: 3,
  createdAt: "2026-01-01T00:00:00Z",
  bankId: 1,
  promptTypeId: 2,
  flagged: false,
  name: "Reply",
  text: "{{tone}} {{length}}",
  blocks: [block(1, "tone"), block(2, "length")],
  tagNames: ["mail", "work"],
  tagIds: [1, 2],
};

describe("an open prompt's draft", () => {
  it.each([
    ["as opened", {}, false],
    ["an equal copy", { blocks: [block(1, "tone"), block(2, "length")], tagNames: ["mail", "work"] }, false],
    ["another name", { name: "Reply " }, true],
    ["another text", { text: "{{tone}}" }, true],
    ["another bank", { bankId: null }, true],
    ["another type", { promptTypeId: null }, true],
    ["flagged", { flagged: true }, true],
    ["a tag more", { tagNames: ["mail", "work", "x"] }, true],
    ["tags in another order", { tagNames: ["work", "mail"] }, true],
    ["an edited block", { blocks: [block(1, "tone"), { ...block(2, "length"), mode: "many" as const }] }, true],
    // A block renamed and renamed back moves to the end of the list.
    ["blocks in another order", { blocks: [block(2, "length"), block(1, "tone")] }, true],
    ["a block's fields in another order", { blocks: [{ key: "tone", id: 1, mode: "one", shared: false, options: [] } as Block, block(2, "length")] }, true],
  ])("%s: unsaved %s", (_, fields, unsaved) => {
    expect(promptDraftUnsaved({ draft: { ...original, ...fields }, original })).toBe(unsaved);
  });
});

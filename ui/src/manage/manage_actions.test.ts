import { describe, expect, it, vi } from "vitest";
import type { PromptDraft } from "../state/editor_state";
import type { Block, Change, ChangeResult, LibrarySnapshot, SharedBlock } from "../state/library_types";
import { prompt, snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { shownPrompts, ticksOf } from "../state/ticks";
import { applyBulkChange } from "./bulk_actions";
import { cancelSharedBlock, openSharedBlock, openUserPrompt, submitSharedBlock } from "./shared_block_actions";
import { confirmRequestOf } from "../state/page_state";

const library = (fields: Partial<LibrarySnapshot> = {}): LibrarySnapshot => ({
  ...snapshot("x", ["Work", "Home"], { viewMode: "manage" }),
  prompts: [prompt(1), prompt(2)],
  ...fields,
});

async function showing(shown: LibrarySnapshot, answer: (change: Change) => ChangeResult | Promise<ChangeResult>) {
  return testPage({ snapshot: shown }, { sendChange: vi.fn(async (change: Change) => answer(change)) });
}

const draftOf = (id: number, fields: Partial<PromptDraft> = {}): PromptDraft => ({
  id,
  createdAt: prompt(id).createdAt,
  bankId: 1,
  promptTypeId: null,
  flagged: false,
  name: `Prompt ${id}`,
  text: `Text ${id}`,
  blocks: [],
  tagNames: [],
  tagIds: [],
  ...fields,
});

describe("applyBulkChange", () => {
  const move = { type: "movePrompts" as const, ...shownPrompts([prompt(1), prompt(2)]), bankId: 2 };

  it("refuses while the open prompt is unsaved", async () => {
    const { page } = await showing(library(), () => Promise.reject("not sent"));
    page.set({ promptEditor: { draft: draftOf(1, { name: "typed" }), original: draftOf(1) } });
    expect(await applyBulkChange(page, move)).toBe(false);
    expect(page.get().error).toBe("Save or discard the open prompt before changing several prompts.");
    expect(page.calls.sendChange).not.toHaveBeenCalled();
  });

  it("opens the changed open prompt again as the library now has it, tags by their new names", async () => {
    const moved = library({
      prompts: [prompt(1, { bankId: 2, tagIds: [1] }), prompt(2, { bankId: 2 })],
      tags: [{ id: 1, name: "fresh", promptCount: 1 }],
    });
    const { page } = await showing(library(), () => ({ library: moved, promptId: null, conflict: null }));
    page.set({ promptEditor: { draft: draftOf(1), original: draftOf(1) }, checkedPromptIds: ticksOf([prompt(1), prompt(2), prompt(5)]) });
    expect(await applyBulkChange(page, move)).toBe(true);
    expect(page.get().promptEditor!.original).toMatchObject({ id: 1, bankId: 2, tagNames: ["fresh"] });
    expect(page.get().checkedPromptIds).toEqual(ticksOf([prompt(1), prompt(2), prompt(5)]));
  });

  it("closes the open prompt when the library no longer shows it, and leaves another open prompt", async () => {
    const { page } = await showing(library(), () => ({ library: library({ prompts: [] }), promptId: null, conflict: null }));
    page.set({ promptEditor: { draft: draftOf(1), original: draftOf(1) } });
    await applyBulkChange(page, move);
    expect(page.get().promptEditor).toBeNull();

    const editor = { draft: draftOf(3), original: draftOf(3) };
    page.set({ promptEditor: editor });
    await applyBulkChange(page, move);
    expect(page.get().promptEditor).toBe(editor);
  });

  it("answers false when the library refuses", async () => {
    const { page } = await showing(library(), () => Promise.reject("A library can have up to 20 tags."));
    expect(await applyBulkChange(page, { type: "tagPrompts", ...shownPrompts([prompt(1)]), tagName: "x" })).toBe(false);
    expect(page.get().error).toBe("Changes were not saved: A library can have up to 20 tags.");
  });
});

describe("the shared block editor's actions", () => {
  const tone: SharedBlock = { id: 4, key: "tone", mode: "one", shared: true, options: [], usedBy: [] };

  it("saves the key trimmed and opens the block as saved, found by its name", async () => {
    const saved: SharedBlock = { ...tone, key: "Mood", usedBy: [{ promptId: 1, label: "Prompt 1" }] };
    const { page } = await showing(library({ sharedBlocks: [tone] }), () => ({
      library: library({ sharedBlocks: [saved] }),
      promptId: null,
      conflict: null,
    }));
    openSharedBlock(page, tone);
    page.set({ sharedBlockEditor: { draft: { ...tone, key: " Mood\u3000" }, original: tone } });
    await submitSharedBlock(page);
    expect(page.calls.sendChange).toHaveBeenCalledWith({
      type: "saveSharedBlock",
      block: { ...tone, key: "Mood" },
      opened: { id: 4, key: "tone", mode: "one", shared: true, options: [] },
    });
    expect(page.get().sharedBlockEditor).toEqual({ draft: saved, original: saved });
    expect(page.get().toast?.message).toBe("Block saved");
  });

  it("keeps the draft when the save is refused, and closes when the saved block is not found", async () => {
    const draft: Block = { ...tone, key: "voice" };
    const refused = await showing(library(), () => Promise.reject("A shared block already has that name."));
    refused.page.set({ sharedBlockEditor: { draft, original: tone } });
    await submitSharedBlock(refused.page);
    expect(refused.page.get().sharedBlockEditor).toEqual({ draft, original: tone });
    expect(refused.page.get().toast).toBeNull();

    const lost = await showing(library(), () => ({ library: library(), promptId: null, conflict: null }));
    lost.page.set({ sharedBlockEditor: { draft, original: tone } });
    await submitSharedBlock(lost.page);
    expect(lost.page.get().sharedBlockEditor).toBeNull();
  });

  it("asks before discarding an unsaved draft, and closes an unchanged one at once", async () => {
    const { page } = await showing(library(), () => ({ library: library(), promptId: null, conflict: null }));
    page.set({ sharedBlockEditor: { draft: { ...tone, mode: "many" }, original: tone } });
    cancelSharedBlock(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Discard block changes?",
      detail: "The unsaved changes to this shared block will be lost.",
      action: "discardBlock",
    });
    page.set({ dialog: null, sharedBlockEditor: { draft: tone, original: tone } });
    cancelSharedBlock(page);
    expect(page.get().sharedBlockEditor).toBeNull();
  });

  it("opens a user on the Prompts tab", async () => {
    const { page } = await showing(library(), () => ({ library: library(), promptId: null, conflict: null }));
    page.set({ manageTab: "blocks", sharedBlockEditor: { draft: tone, original: tone } });
    await openUserPrompt(page, 2);
    expect(page.get().manageTab).toBe("prompts");
    expect(page.get().promptEditor?.draft.id).toBe(2);
  });
});

// Opening, saving, discarding and deleting a shared block of the library, and opening its users.
import { sameKey } from "../blocks/block_rules";
import { openEditor } from "../editor/open_editor";
import type { Block, Id } from "../state/library_types";
import type { Page } from "../state/page";
import { sharedBlockEditorUnsaved } from "../state/page_state";
import {
  blockChangedOutside,
  blockContent,
  blockDeletedOutside,
  cleanSharedBlockEditor,
} from "../state/stored_versions";
import { trimWhiteSpace } from "../text";

export const newSharedBlock = (): Block => ({ id: null, key: "", mode: "one", shared: true, options: [] });

export const openSharedBlock = (page: Page, block: Block): void =>
  page.set({ error: "", sharedBlockEditor: { draft: block, original: block } });

export const editSharedBlock = (page: Page, draft: Block): void =>
  page.set((state) =>
    state.sharedBlockEditor && state.snapshot
      ? { sharedBlockEditor: cleanSharedBlockEditor({ ...state.sharedBlockEditor, draft }, state.snapshot) }
      : {},
  );

/** Saves the draft, merged by the library with what the editor opened. */
export async function submitSharedBlock(page: Page): Promise<void> {
  const editor = page.get().sharedBlockEditor;
  if (editor) await saveSharedBlock(page, blockContent(editor.original));
}

/** Saves the draft, or as a new block, merged with `opened`; where the library holds a change of a
 *  field that the draft changed too, or no longer holds the block, asks what to do. Answers
 *  whether it was stored. */
export async function saveSharedBlock(page: Page, opened: Block, asNew = false): Promise<boolean> {
  const editor = page.get().sharedBlockEditor;
  if (!editor) return false;
  const block = { ...editor.draft, ...(asNew && { id: null }), key: trimWhiteSpace(editor.draft.key), shared: true };
  const result = await page.applyChangeOrRefusal({ type: "saveSharedBlock", block, opened }, [blockDeletedOutside]);
  if (!result) return false;
  if (!("library" in result)) {
    await askAfterDeletion(page);
    return false;
  }
  if (result.conflict) {
    page.confirm({
      title: "Save over the newer version?",
      detail: blockChangedOutside,
      action: { save: "blockOver", opened, conflict: result.conflict },
    });
    return false;
  }
  const saved = result.library.sharedBlocks.find((shared) => sameKey(shared.key, block.key));
  page.set({ sharedBlockEditor: saved ? { draft: saved, original: saved } : null });
  page.showToast("Block saved");
  return true;
}

/** The library no longer holds the block. The page reads the library as it is now and asks. */
async function askAfterDeletion(page: Page): Promise<void> {
  const asked = page.get().sharedBlockEditor?.original.id;
  await page.loadLibrary();
  const editor = page.get().sharedBlockEditor;
  if (asked == null || !editor || editor.original.id !== asked) return;
  page.confirm({ title: "Save as a new block?", detail: blockDeletedOutside, action: { save: "blockAsNew" } });
}

export function cancelSharedBlock(page: Page): void {
  if (sharedBlockEditorUnsaved(page.get())) {
    page.confirm({
      title: "Discard block changes?",
      detail: "The unsaved changes to this shared block will be lost.",
      action: "discardBlock",
    });
    return;
  }
  page.set({ sharedBlockEditor: null });
}

export function confirmSharedBlockDeletion(page: Page, block: Block & { id: Id }): void {
  page.confirm({
    title: `Delete “${block.key}”?`,
    detail: "No prompt uses this shared block. Its options are deleted.",
    action: { type: "deleteSharedBlock", id: block.id },
  });
}

/** Shows a user of the block in the prompt editor. */
export async function openUserPrompt(page: Page, promptId: Id): Promise<void> {
  const prompt = page.get().snapshot?.prompts.find((candidate) => candidate.id === promptId);
  if (!prompt) return;
  page.set({ manageTab: "prompts" });
  await openEditor(page, prompt);
}

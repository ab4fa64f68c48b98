// Opening, saving, discarding and deleting a shared block of the library, and opening its users.
import { sameKey } from "../blocks/block_rules";
import { openEditor } from "../editor/open_editor";
import type { Block, Id } from "../state/library_types";
import type { Page } from "../state/page";
import { sharedBlockEditorUnsaved } from "../state/page_state";
import { sharedBlockChangedOutside, sharedBlockToStore } from "../state/stored_versions";
import { trimWhiteSpace } from "../text";

export const newSharedBlock = (): Block => ({ id: null, key: "", mode: "one", shared: true, options: [] });

export const openSharedBlock = (page: Page, block: Block): void =>
  page.set({ error: "", sharedBlockEditor: { draft: block, original: block } });

export const editSharedBlock = (page: Page, draft: Block): void =>
  page.set((state) => (state.sharedBlockEditor ? { sharedBlockEditor: { ...state.sharedBlockEditor, draft } } : {}));

/** Saves the draft; asks first when the library holds a version of the block stored since the
 *  editor opened it, which saving would replace. */
export async function submitSharedBlock(page: Page): Promise<void> {
  const { sharedBlockEditor, snapshot } = page.get();
  if (!sharedBlockEditor || !snapshot) return;
  if (sharedBlockChangedOutside(sharedBlockEditor, snapshot)) {
    page.confirm({
      title: "Save over the newer version?",
      detail: "This block was changed outside the editor since you opened it.",
      action: "saveBlockOver",
    });
    return;
  }
  await saveSharedBlock(page);
}

/** Saves the draft as it stands; answers whether it was stored. */
export async function saveSharedBlock(page: Page): Promise<boolean> {
  const { sharedBlockEditor: editor, snapshot } = page.get();
  if (!editor || !snapshot) return false;
  const block = sharedBlockToStore({ ...editor.draft, key: trimWhiteSpace(editor.draft.key), shared: true }, snapshot);
  const result = await page.applyChange({ type: "saveSharedBlock", block });
  if (!result) return false;
  const saved = result.library.sharedBlocks.find((shared) => sameKey(shared.key, block.key));
  page.set({ sharedBlockEditor: saved ? { draft: saved, original: saved } : null });
  page.showToast("Block saved");
  return true;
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

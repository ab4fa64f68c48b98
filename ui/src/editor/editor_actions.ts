// Editing, saving, closing and deleting the prompt open in the editor.
import { blocksToSave } from "../blocks/draft_blocks";
import type { PromptDraft } from "../state/editor_state";
import type { Page } from "../state/page";
import { promptEditorUnsaved } from "../state/page_state";
import { promptBlocksToStore, promptChangedOutside } from "../state/stored_versions";
import { isBlank } from "../text";
import { openEditor } from "./open_editor";

/** Replaces the open draft; its original stays. */
export const setDraft = (page: Page, draft: PromptDraft): void =>
  page.set((state) => (state.promptEditor ? { promptEditor: { ...state.promptEditor, draft } } : {}));

/** Changes some fields of the open draft. */
export const editDraft = (page: Page, fields: Partial<PromptDraft>): void =>
  page.set((state) =>
    state.promptEditor ? { promptEditor: { ...state.promptEditor, draft: { ...state.promptEditor.draft, ...fields } } } : {},
  );

/** Saves the draft; asks first when the library holds a version of the prompt stored since the
 *  editor opened it, which saving would replace. */
export async function submitPrompt(page: Page): Promise<void> {
  const { promptEditor, snapshot } = page.get();
  if (!promptEditor || !snapshot || promptEditor.draft.bankId === null) return;
  if (promptChangedOutside(promptEditor, snapshot)) {
    page.confirm({
      title: "Save over the newer version?",
      detail: "This prompt was changed outside the editor since you opened it.",
      action: "savePromptOver",
    });
    return;
  }
  await savePrompt(page);
}

/** Saves the draft as it stands; answers whether it was stored. */
export async function savePrompt(page: Page): Promise<boolean> {
  const { promptEditor, snapshot } = page.get();
  if (!promptEditor || !snapshot) return false;
  const { draft } = promptEditor;
  if (draft.bankId === null) return false;
  page.clearToast();
  const result = await page.applyChange({
    type: "savePrompt",
    id: draft.id,
    bankId: draft.bankId,
    promptTypeId: draft.promptTypeId,
    flagged: draft.flagged,
    name: draft.name,
    text: draft.text,
    blocks: promptBlocksToStore(blocksToSave(draft, snapshot.sharedBlocks), draft.id, snapshot),
    tagNames: draft.tagNames,
  });
  if (!result) return false;
  page.showToast("Prompt saved");
  // The answer's library and prompt id, so a second Save right after updates this prompt.
  const saved = result.promptId === null ? undefined : result.library.prompts.find((p) => p.id === result.promptId);
  if (saved) await openEditor(page, saved);
  else page.set({ promptEditor: null });
  return true;
}

export function closeEditor(page: Page): void {
  if (promptEditorUnsaved(page.get())) {
    page.confirm({
      title: "Discard prompt changes?",
      detail: "The unsaved prompt changes will be lost. Saved text will not change.",
      action: "discardEditor",
    });
    return;
  }
  page.set({ promptEditor: null, error: "" });
}

export function confirmPromptDeletion(page: Page): void {
  const editor = page.get().promptEditor;
  if (editor?.draft.id == null) return;
  const name = editor.original.name;
  page.confirm({
    title: isBlank(name) ? "Delete this prompt?" : `Delete “${name}”?`,
    detail: "This permanently deletes the prompt and its own blocks. Shared blocks stay in the library.",
    action: { type: "deletePrompts", ids: [editor.draft.id] },
  });
}

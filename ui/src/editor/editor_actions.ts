// Editing, saving, closing and deleting the prompt open in the editor.
import { blocksToSave } from "../blocks/draft_blocks";
import type { PromptDraft } from "../state/editor_state";
import type { OpenedPrompt } from "../state/library_types";
import type { Page } from "../state/page";
import { promptEditorUnsaved } from "../state/page_state";
import {
  openedPrompt,
  promptDeletedOutside,
  promptSaveRefusals,
  storedNow,
  withDraft,
} from "../state/stored_versions";
import { isBlank } from "../text";
import { openEditor } from "./open_editor";

/** Replaces the open draft, its blocks edited; its original stays. */
export const setDraft = (page: Page, draft: PromptDraft): void =>
  page.set((state) =>
    state.promptEditor && state.snapshot ? { promptEditor: withDraft(state.promptEditor, draft, state.snapshot) } : {},
  );

/** Changes some fields of the open draft. */
export const editDraft = (page: Page, fields: Partial<PromptDraft>): void =>
  page.set((state) =>
    state.promptEditor ? { promptEditor: { ...state.promptEditor, draft: { ...state.promptEditor.draft, ...fields } } } : {},
  );

/** Saves the draft over what the editor opened. */
export async function submitPrompt(page: Page): Promise<void> {
  const { promptEditor } = page.get();
  if (!promptEditor || promptEditor.draft.bankId === null) return;
  await savePrompt(page, openedPrompt(promptEditor));
}

/** Saves the draft, or as a new prompt, if the library still holds `opened`; else asks what to
 *  do. Answers whether it was stored. */
export async function savePrompt(page: Page, opened: OpenedPrompt, asNew = false): Promise<boolean> {
  const { promptEditor, snapshot } = page.get();
  if (!promptEditor || !snapshot) return false;
  const { draft } = promptEditor;
  if (draft.bankId === null) return false;
  page.clearToast();
  const blocks = blocksToSave(draft, snapshot.sharedBlocks);
  const result = await page.applyChangeOrRefusal(
    {
      type: "savePrompt",
      id: asNew ? null : draft.id,
      bankId: draft.bankId,
      promptTypeId: draft.promptTypeId,
      flagged: draft.flagged,
      name: draft.name,
      text: draft.text,
      blocks,
      tagNames: draft.tagNames,
      // Only the shared blocks sent along are compared.
      opened: { ...opened, sharedBlocks: opened.sharedBlocks.filter((s) => blocks.some((b) => b.shared && b.id === s.id)) },
    },
    promptSaveRefusals,
  );
  if (!result) return false;
  if (!("library" in result)) {
    await askAfterRefusal(page, result.refused, asNew);
    return false;
  }
  page.showToast("Prompt saved");
  // The answer's library and prompt id, so a second Save right after updates this prompt.
  const saved = result.promptId === null ? undefined : result.library.prompts.find((p) => p.id === result.promptId);
  if (saved) await openEditor(page, saved);
  else page.set({ promptEditor: null });
  return true;
}

/** The library refused the save: what the editor opened was changed or deleted since. The page
 *  reads the library as it is now and asks, unless the editor closed or now shows that version. */
async function askAfterRefusal(page: Page, refused: string, asNew: boolean): Promise<void> {
  const asked = page.get().promptEditor?.original.id;
  await page.loadLibrary();
  const { promptEditor, snapshot } = page.get();
  if (asked === undefined || !promptEditor || !snapshot || promptEditor.original.id !== asked) return;
  if (refused === promptDeletedOutside) {
    // Nothing of the user's would be lost: a clean editor closes, as after an outside deletion.
    if (promptEditorUnsaved(page.get())) {
      page.confirm({ title: "Save as a new prompt?", detail: refused, action: { save: "promptAsNew" } });
    } else {
      page.set({ promptEditor: null });
      page.showToast("This prompt was deleted outside the editor.");
    }
    return;
  }
  // A clean editor of a prompt the snapshot holds has taken up the newer version.
  if (!asNew && !promptEditorUnsaved(page.get()) && snapshot.prompts.some((p) => p.id === asked)) return;
  const stored = storedNow(promptEditor, snapshot);
  page.confirm({
    title: "Save over the newer version?",
    detail: refused,
    action: { save: "promptOver", opened: asNew ? { ...stored, prompt: null } : stored, asNew },
  });
}

/** Saves the draft as a new prompt in place of one deleted outside. */
export async function savePromptAsNew(page: Page): Promise<boolean> {
  const editor = page.get().promptEditor;
  return editor !== null && (await savePrompt(page, { ...openedPrompt(editor), prompt: null }, true));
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

// Editing, saving, closing and deleting the prompt open in the editor.
import { blocksToSave } from "../blocks/draft_blocks";
import type { PromptDraft } from "../state/editor_state";
import type { OpenedPrompt } from "../state/library_types";
import type { Page } from "../state/page";
import { promptEditorUnsaved } from "../state/page_state";
import {
  blockChangedOutside,
  cleanPromptEditor,
  openedPrompt,
  promptChangedOutside,
  promptDeletedOutside,
  withDraft,
} from "../state/stored_versions";
import { isBlank } from "../text";
import { openEditor } from "./open_editor";

/** Replaces the open draft, its blocks edited; its original stays. */
export const setDraft = (page: Page, draft: PromptDraft): void =>
  page.set((state) =>
    state.promptEditor && state.snapshot
      ? { promptEditor: cleanPromptEditor(withDraft(state.promptEditor, draft, state.snapshot), state.snapshot) }
      : {},
  );

/** Changes some fields of the open draft. */
export const editDraft = (page: Page, fields: Partial<PromptDraft>): void =>
  page.set((state) =>
    state.promptEditor && state.snapshot
      ? {
          promptEditor: cleanPromptEditor(
            { ...state.promptEditor, draft: { ...state.promptEditor.draft, ...fields } },
            state.snapshot,
          ),
        }
      : {},
  );

/** Saves the draft, merged by the library with what the editor opened. */
export async function submitPrompt(page: Page): Promise<void> {
  const { promptEditor } = page.get();
  if (!promptEditor || promptEditor.draft.bankId === null) return;
  await savePrompt(page, openedPrompt(promptEditor));
}

/** Saves the draft, or as a new prompt, merged with `opened`; where the library holds a change of
 *  a field that the draft changed too, or no longer holds the prompt, asks what to do. Answers
 *  whether it was stored. */
export async function savePrompt(page: Page, opened: OpenedPrompt, asNew = false): Promise<boolean> {
  const { promptEditor, snapshot } = page.get();
  if (!promptEditor || !snapshot) return false;
  const { draft } = promptEditor;
  if (draft.bankId === null) return false;
  page.clearToast();
  const blocks = blocksToSave(draft, snapshot.sharedBlocks);
  // Only the shared blocks sent along are merged.
  const sent = { ...opened, sharedBlocks: opened.sharedBlocks.filter((s) => blocks.some((b) => b.shared && b.id === s.id)) };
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
      opened: sent,
    },
    [promptDeletedOutside],
  );
  if (!result) return false;
  if (!("library" in result)) {
    await askAfterDeletion(page);
    return false;
  }
  if (result.conflict) {
    // Only library shared blocks that the draft edits changed on both sides: the question says so.
    const blocksOnly = result.conflict.fields.every((field) => field.blockId !== null);
    page.confirm({
      title: "Save over the newer version?",
      detail: blocksOnly ? blockChangedOutside : promptChangedOutside,
      action: { save: "promptOver", opened: sent, conflict: result.conflict, asNew },
    });
    return false;
  }
  page.showToast("Prompt saved");
  // The answer's library and prompt id, so a second Save right after updates this prompt.
  const saved = result.promptId === null ? undefined : result.library.prompts.find((p) => p.id === result.promptId);
  if (saved) await openEditor(page, saved);
  else page.set({ promptEditor: null });
  return true;
}

/** The library no longer holds the prompt (or gave its id to one made since). The page reads the
 *  library as it is now; unsaved work may be saved as a new prompt, and a clean editor closes, as
 *  after an outside deletion. */
async function askAfterDeletion(page: Page): Promise<void> {
  const asked = page.get().promptEditor?.original;
  await page.loadLibrary();
  const { promptEditor } = page.get();
  if (!asked || !promptEditor || promptEditor.original.id !== asked.id) return;
  if (promptEditorUnsaved(page.get())) {
    page.confirm({ title: "Save as a new prompt?", detail: promptDeletedOutside, action: { save: "promptAsNew" } });
  } else {
    page.set({ promptEditor: null });
    page.showToast("This prompt was deleted outside the editor.");
  }
}

/** Saves the draft as a new prompt in place of one deleted outside. */
export async function savePromptAsNew(page: Page): Promise<boolean> {
  const editor = page.get().promptEditor;
  return editor !== null && (await savePrompt(page, { ...openedPrompt(editor), prompt: null, createdAt: null }, true));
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
  const { id, createdAt, name } = editor?.original ?? {};
  if (id == null || createdAt == null || name === undefined) return;
  page.confirm({
    title: isBlank(name) ? "Delete this prompt?" : `Delete “${name}”?`,
    detail: "This permanently deletes the prompt and its own blocks. Shared blocks stay in the library.",
    action: { type: "deletePrompts", ids: [id], createdAt: [createdAt] },
  });
}

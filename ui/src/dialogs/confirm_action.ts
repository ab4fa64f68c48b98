// What a confirmed request does: quit, discard an editor's or a dialog's work, save an editor's
// work over a newer version or as a new record, or send its change.
import { savePrompt, savePromptAsNew } from "../editor/editor_actions";
import { saveSharedBlock } from "../manage/shared_block_actions";
import { isEditorSave, type EditorSave } from "../state/dialog_state";
import type { Page } from "../state/page";
import { confirmRequestOf } from "../state/page_state";
import { blockOverStored, promptOverStored } from "../state/save_conflicts";
import { blockContent } from "../state/stored_versions";
import { noTicks } from "../state/ticks";
import { closeDialog, deleteAsAsked, isDeletion } from "./dialog_actions";

function runEditorSave(page: Page, action: EditorSave): Promise<boolean> {
  switch (action.save) {
    case "promptOver":
      return savePrompt(page, promptOverStored(action.opened, action.conflict), action.asNew);
    case "promptAsNew":
      return savePromptAsNew(page);
    case "blockOver":
      return saveSharedBlock(page, blockOverStored(action.opened, action.conflict));
    case "blockAsNew": {
      const editor = page.get().sharedBlockEditor;
      return editor ? saveSharedBlock(page, blockContent(editor.original), true) : Promise.resolve(false);
    }
  }
}

export async function runConfirmedAction(page: Page): Promise<void> {
  const request = confirmRequestOf(page.get());
  if (!request || page.isBusy()) return;
  const action = request.action;
  if (action === "quit") {
    // The request stays, so a refusal or failure shows inside the confirmation.
    await page.quitNow();
    return;
  }
  if (isEditorSave(action)) {
    // A failed save leaves the question open, with the library's text inside it; a refused one
    // has put the next question in its place.
    if (!(await runEditorSave(page, action))) return;
  } else if (action === "discardEditor") page.set({ promptEditor: null });
  else if (action === "discardBlock") page.set({ sharedBlockEditor: null });
  else if (action === "discardBlockShowPrompt") page.set({ sharedBlockEditor: null, manageTab: "prompts" });
  else if (action === "discardName") closeDialog(page, "name");
  else if (action === "discardTypeManager") closeDialog(page, "promptTypes");
  else if (isDeletion(action)) {
    // Refused, it has put the question with the new figures in its place.
    if (!(await deleteAsAsked(page, action))) return;
  } else {
    if (!(await page.applyChange(action))) return;
    if (action.type === "deleteSharedBlock") page.set({ sharedBlockEditor: null });
    if (action.type === "deletePrompts") {
      const editor = page.get().promptEditor;
      const deleted = editor?.draft.id != null && action.ids.includes(editor.draft.id);
      page.set({ checkedPromptIds: noTicks, ...(deleted && { promptEditor: null }) });
    }
  }
  closeDialog(page, "confirm", true);
}

export const cancelConfirmation = (page: Page): void => closeDialog(page, "confirm", true);

// Opening a prompt, or a new one, in the prompt editor of the Manage view.
import { storedDraft, type PromptDraft } from "../state/editor_state";
import type { LibrarySnapshot, Prompt } from "../state/library_types";
import type { Page } from "../state/page";
import { promptEditorUnsaved, sharedBlockEditorUnsaved, viewOf } from "../state/page_state";

function draftOf(snapshot: LibrarySnapshot, prompt?: Prompt): PromptDraft {
  if (!prompt) {
    const { bankId, promptTypeIds } = snapshot.preferences;
    return {
      id: null,
      createdAt: null,
      bankId,
      promptTypeId: promptTypeIds.length === 1 ? promptTypeIds[0] : null,
      flagged: false,
      name: "",
      text: "",
      blocks: [],
      tagNames: [],
      tagIds: [],
    };
  }
  return storedDraft(snapshot, prompt);
}

/** Opens a draft of the prompt (a new prompt without one), switching to Manage first when the
 *  Use view is shown. An unsaved draft is never replaced from the Use view. */
export async function openEditor(page: Page, prompt?: Prompt): Promise<void> {
  const before = page.get();
  if (!before.snapshot || before.snapshot.banks.length === 0 || page.isBusy()) return;
  let blockWorkUnsaved = false;
  if (viewOf(before) === "use") {
    if (!(await page.applyChange({ type: "setViewMode", viewMode: "manage" }))) return;
    const now = page.get();
    if (promptEditorUnsaved(now)) {
      if (now.promptEditor!.draft.id !== (prompt?.id ?? null)) {
        page.setError("Finish or cancel your unsaved prompt before opening another.");
      }
      return;
    }
    // Coming from Use, the prompt is shown on the Prompts tab, unless the Shared blocks tab
    // holds unsaved work: that is kept until the user discards it, which then shows the prompt.
    blockWorkUnsaved = now.manageTab === "blocks" && sharedBlockEditorUnsaved(now);
    if (now.manageTab === "blocks" && !blockWorkUnsaved) page.set({ manageTab: "prompts" });
  }
  // After a change the newest snapshot names the tags.
  const draft = draftOf(page.get().snapshot!, prompt);
  page.set({ error: "", promptEditor: { draft, original: draft } });
  if (blockWorkUnsaved) {
    page.confirm({
      title: "Discard block changes?",
      detail: "The unsaved changes to this shared block will be lost.",
      action: "discardBlockShowPrompt",
    });
  }
}

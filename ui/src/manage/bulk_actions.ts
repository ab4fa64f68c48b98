// The bulk actions of the Manage list: every one acts on the ticked prompts the list shows.
import { openEditor } from "../editor/open_editor";
import type { Change, Prompt } from "../state/library_types";
import type { Page } from "../state/page";
import { promptEditorUnsaved } from "../state/page_state";
import { shownPrompts, ticksOf } from "../state/ticks";
import { countOf } from "../text";

export type BulkChange = Extract<Change, { type: "movePrompts" | "setPromptsType" | "tagPrompts" | "untagPrompts" }>;

/** Sends one bulk change; answers whether it was stored. The open prompt, when it was among
 *  the changed ones, is opened again as the library now has it. */
export async function applyBulkChange(page: Page, change: BulkChange): Promise<boolean> {
  if (promptEditorUnsaved(page.get())) {
    page.setError("Save or discard the open prompt before changing several prompts.");
    return false;
  }
  const result = await page.applyChange(change);
  if (!result) return false;
  const openId = page.get().promptEditor?.draft.id;
  if (openId != null && change.ids.includes(openId)) {
    const changed = result.library.prompts.find((prompt) => prompt.id === openId);
    if (changed) await openEditor(page, changed);
    else page.set({ promptEditor: null });
  }
  return true;
}

export function confirmBulkDeletion(page: Page, prompts: readonly Prompt[]): void {
  page.confirm({
    title: `Delete ${countOf(prompts.length, "prompt")}?`,
    detail: "This permanently deletes the selected prompts and their options.",
    action: { type: "deletePrompts", ...shownPrompts(prompts) },
  });
}

export const tickOnly = (page: Page, prompts: readonly Prompt[]): void => page.set({ checkedPromptIds: ticksOf(prompts) });

export function tick(page: Page, prompt: Prompt, checked: boolean): void {
  page.set((state) => {
    const ticks = new Map(state.checkedPromptIds);
    if (checked) ticks.set(prompt.id, prompt.createdAt);
    else ticks.delete(prompt.id);
    return { checkedPromptIds: ticks };
  });
}

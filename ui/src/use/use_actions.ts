// The changes the Use view sends: each reads the current state from the snapshot and sends its
// opposite through the change gate.
import { openEditor } from "../editor/open_editor";
import type { Id, Prompt } from "../state/library_types";
import type { Page } from "../state/page";

/** The option's text as the prompt shows it, by which the library tells the option from one made
 *  later under its id. */
function shownOptionText(page: Page, prompt: Prompt, optionId: Id): string | undefined {
  const blocks = [...prompt.blocks, ...(page.get().snapshot?.sharedBlocks ?? [])];
  for (const block of blocks) {
    const option = block.options.find((o) => o.id === optionId);
    if (option) return option.text;
  }
  return undefined;
}

export function chooseOption(page: Page, prompt: Prompt, optionId: Id, chosen: boolean): void {
  const optionText = shownOptionText(page, prompt, optionId);
  void page.applyChange({ type: "setChoice", id: prompt.id, optionId, chosen, createdAt: prompt.createdAt, optionText });
}

export function togglePromptExpanded(page: Page, prompt: Prompt): void {
  const preferences = page.get().snapshot?.preferences;
  if (!preferences) return;
  const expanded = !preferences.expandedPromptIds.includes(prompt.id);
  void page.applyChange({ type: "setPromptExpanded", id: prompt.id, expanded, createdAt: prompt.createdAt });
}

export function toggleGroupCollapsed(page: Page, key: string): void {
  const preferences = page.get().snapshot?.preferences;
  if (!preferences) return;
  void page.applyChange({ type: "setGroupCollapsed", key, collapsed: !preferences.collapsedGroups.includes(key) });
}

export function toggleShowVariations(page: Page): void {
  const preferences = page.get().snapshot?.preferences;
  if (!preferences) return;
  void page.applyChange({ type: "setShowVariations", enabled: !preferences.showVariations });
}

/** What a prompt row does, made once per page so the rows' handlers never change. */
export interface RowHandlers {
  onCopy(prompt: Prompt): void;
  onChoose(prompt: Prompt, optionId: Id, chosen: boolean): void;
  onEdit(prompt: Prompt): void;
  onToggleExpanded(prompt: Prompt): void;
  onToggleGroup(key: string): void;
}

export function rowHandlers(page: Page): RowHandlers {
  return {
    onCopy: (prompt) => void page.copyPrompt(prompt),
    onChoose: (prompt, optionId, chosen) => chooseOption(page, prompt, optionId, chosen),
    onEdit: (prompt) => void openEditor(page, prompt),
    onToggleExpanded: (prompt) => togglePromptExpanded(page, prompt),
    onToggleGroup: (key) => toggleGroupCollapsed(page, key),
  };
}

// The changes both views send for their bank and type filters.
import type { Page } from "../state/page";
import type { SelectValue } from "../widgets/SelectMenu";
import { toggledTypeIds } from "./filters";

export function toggleTypeFilter(page: Page, value: SelectValue): void {
  const snapshot = page.get().snapshot;
  if (!snapshot) return;
  void page.applyChange({ type: "selectPromptTypes", promptTypeIds: toggledTypeIds(snapshot.preferences.promptTypeIds, value) });
}

export function selectBankFilter(page: Page, value: SelectValue): void {
  void page.applyChange({ type: "selectBank", id: value === "all" ? null : Number(value) });
}

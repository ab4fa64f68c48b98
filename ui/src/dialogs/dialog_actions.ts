// Opening, closing and submitting the name, tags and prompt types dialogs, and the deletions
// they ask for.
import type { Page } from "../state/page";
import type { Bank, GroupBy, Id, OrderBy, PromptType, Tag } from "../state/library_types";
import { promptTypeFormChanged } from "../state/page_state";
import { countOf } from "../text";

export function openNameDialog(page: Page, kind: "bank" | "tag", record?: { id: Id; name: string }): void {
  const name = record?.name ?? "";
  page.set({ error: "", nameDialog: { kind, id: record?.id ?? null, name, originalName: name } });
}

export function closeNameDialog(page: Page): void {
  const dialog = page.get().nameDialog;
  if (dialog && dialog.name !== dialog.originalName) {
    page.confirm({ title: "Discard name changes?", detail: "This name has not been saved.", action: "discardName" });
    return;
  }
  page.set({ nameDialog: null, error: "" });
}

export async function submitName(page: Page): Promise<void> {
  const dialog = page.get().nameDialog;
  if (!dialog) return;
  const { kind, id, name } = dialog;
  const change =
    kind === "tag"
      ? { type: "renameTag" as const, id: id!, name }
      : id === null
        ? { type: "createBank" as const, name }
        : { type: "renameBank" as const, id, name };
  if (await page.applyChange(change)) page.set({ nameDialog: null });
}

export function confirmBankDeletion(page: Page, bank: Bank): void {
  page.confirm({
    title: `Delete “${bank.name}”?`,
    detail: `This permanently deletes the bank and ${countOf(bank.promptCount, "saved prompt")}. Other banks are preserved.`,
    action: { type: "deleteBank", id: bank.id },
  });
}

export function confirmTagDeletion(page: Page, tag: Tag): void {
  page.confirm({
    title: `Delete “${tag.name}”?`,
    detail: `This removes the tag from ${countOf(tag.promptCount, "prompt")}. The prompts are preserved.`,
    action: { type: "deleteTag", id: tag.id },
  });
}

export const openTagsDialog = (page: Page): void => page.set({ error: "", tagsDialogOpen: true });

export const closeTagsDialog = (page: Page): void => page.set({ tagsDialogOpen: false, error: "" });

export const openPromptTypesDialog = (page: Page): void =>
  page.set({ error: "", promptTypeForm: null, promptTypesDialogOpen: true });

export function openPromptTypeForm(page: Page, type?: PromptType): void {
  const name = type?.name ?? "";
  const icon = type?.icon ?? "file-text";
  page.set({
    error: "",
    promptTypeForm: { id: type?.id ?? null, name, icon, originalName: name, originalIcon: icon },
  });
}

export const cancelPromptTypeForm = (page: Page): void => page.set({ promptTypeForm: null, error: "" });

export function closePromptTypesDialog(page: Page): void {
  if (promptTypeFormChanged(page.get().promptTypeForm)) {
    page.confirm({
      title: "Discard prompt type changes?",
      detail: "The unsaved name and icon changes will be lost.",
      action: "discardTypeManager",
    });
    return;
  }
  page.set({ promptTypeForm: null, promptTypesDialogOpen: false, error: "" });
}

export async function submitPromptType(page: Page): Promise<void> {
  const form = page.get().promptTypeForm;
  if (!form) return;
  const { id, name, icon } = form;
  const change =
    id === null ? { type: "createPromptType" as const, name, icon } : { type: "updatePromptType" as const, id, name, icon };
  if (await page.applyChange(change)) page.set({ promptTypeForm: null });
}

export const openArrangeDialog = (page: Page): void => page.set({ error: "", arrangeDialogOpen: true });

export function setArrangement(page: Page, arrangement: { groupBy?: GroupBy; orderBy?: OrderBy }): void {
  const preferences = page.get().snapshot?.preferences;
  if (!preferences) return;
  void page.applyChange({
    type: "setArrangement",
    groupBy: arrangement.groupBy === undefined ? preferences.groupBy : arrangement.groupBy,
    orderBy: arrangement.orderBy ?? preferences.orderBy,
  });
}

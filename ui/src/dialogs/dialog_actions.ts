// Opening, closing and submitting the name, tags, prompt types, arrange and updates dialogs, and
// the deletions they ask for.
import type { Page } from "../state/page";
import {
  changedDialog,
  closedDialog,
  findDialog,
  nameFormChanged,
  openedOver,
  promptTypeFormChanged,
  type DialogContent,
  type DialogKind,
  type NameForm,
  type PromptTypeForm,
} from "../state/dialog_state";
import type { Bank, Change, GroupBy, Id, OrderBy, Prompt, PromptsCounted, PromptType, Tag } from "../state/library_types";
import { countOf } from "../text";

/** Shows the dialog in front of those open, clearing the page's error. */
const showDialog = (page: Page, content: DialogContent): void =>
  page.set((s) => ({ error: "", dialog: openedOver(s.dialog, content) }));

/** Closes the front dialog of the kind; the one it was opened over shows again. */
export const closeDialog = (page: Page, kind: DialogKind, clearError = false): void =>
  page.set((s) => ({ dialog: closedDialog(s.dialog, kind), ...(clearError && { error: "" }) }));

export function openNameDialog(page: Page, target: NameForm["target"], record?: { id: Id; name: string }): void {
  const name = record?.name ?? "";
  showDialog(page, { kind: "name", form: { target, id: record?.id ?? null, name, originalName: name } });
}

export const editName = (page: Page, name: string): void =>
  page.set((s) => ({ dialog: changedDialog(s.dialog, "name", (open) => ({ form: { ...open.form, name } })) }));

export function closeNameDialog(page: Page): void {
  const open = findDialog(page.get().dialog, "name");
  if (open && nameFormChanged(open.form)) {
    page.confirm({ title: "Discard name changes?", detail: "This name has not been saved.", action: "discardName" });
    return;
  }
  closeDialog(page, "name", true);
}

export async function submitName(page: Page): Promise<void> {
  const open = findDialog(page.get().dialog, "name");
  if (!open) return;
  const { target, id, name, originalName: shownName } = open.form;
  const change =
    target === "tag"
      ? { type: "renameTag" as const, id: id!, name, shownName }
      : id === null
        ? { type: "createBank" as const, name }
        : { type: "renameBank" as const, id, name, shownName };
  if (await page.applyChange(change)) closeDialog(page, "name");
}

/** The library's refusals of a deletion that would now reach prompts its question did not count. */
export const bankReachesMore = "This bank now holds prompts you were not asked about.";
export const tagReachesMore = "This tag is now on prompts you were not asked about.";

type Deletion = Extract<Change, { type: "deleteBank" | "deleteTag" }>;

/** The question's figure, and the prompts behind it that the snapshot holds. */
function counted(page: Page, record: Bank | Tag, reached: (prompt: Prompt) => boolean): PromptsCounted {
  const held = page.get().snapshot?.prompts.filter(reached) ?? [];
  return { promptCount: record.promptCount, promptIds: held.map((p) => p.id), createdAt: held.map((p) => p.createdAt) };
}

export function confirmBankDeletion(page: Page, bank: Bank): void {
  page.confirm({
    title: `Delete “${bank.name}”?`,
    detail: `This permanently deletes the bank and ${countOf(bank.promptCount, "saved prompt")}. Other banks are preserved.`,
    action: { type: "deleteBank", id: bank.id, shownName: bank.name, ...counted(page, bank, (p) => p.bankId === bank.id) },
  });
}

export function confirmTagDeletion(page: Page, tag: Tag): void {
  page.confirm({
    title: `Delete “${tag.name}”?`,
    detail: `This removes the tag from ${countOf(tag.promptCount, "prompt")}. The prompts are preserved.`,
    action: { type: "deleteTag", id: tag.id, shownName: tag.name, ...counted(page, tag, (p) => p.tagIds.includes(tag.id)) },
  });
}

export const isDeletion = (change: Change): change is Deletion => change.type === "deleteBank" || change.type === "deleteTag";

/** Sends a confirmed deletion of a bank or a tag. Where it would now reach prompts that its
 *  question did not count, the library refuses it, and the page reads the library and asks again
 *  with the new figures. Answers whether it was stored. */
export async function deleteAsAsked(page: Page, change: Deletion): Promise<boolean> {
  const result = await page.applyChangeOrRefusal(change, [bankReachesMore, tagReachesMore]);
  if (!result || !("refused" in result)) return result !== undefined;
  await page.loadLibrary();
  const { snapshot } = page.get();
  const records = change.type === "deleteBank" ? snapshot?.banks : snapshot?.tags;
  const record = records?.find((r) => r.id === change.id && r.name === change.shownName);
  if (record) (change.type === "deleteBank" ? confirmBankDeletion : confirmTagDeletion)(page, record);
  page.setError(`Changes were not saved: ${result.refused}`);
  return false;
}

export const openTagsDialog = (page: Page): void => showDialog(page, { kind: "tags" });

export const closeTagsDialog = (page: Page): void => closeDialog(page, "tags", true);

export const openPromptTypesDialog = (page: Page): void => showDialog(page, { kind: "promptTypes", form: null });

const setPromptTypeForm = (page: Page, change: (form: PromptTypeForm | null) => PromptTypeForm | null, clearError = false): void =>
  page.set((s) => ({
    dialog: changedDialog(s.dialog, "promptTypes", (open) => ({ form: change(open.form) })),
    ...(clearError && { error: "" }),
  }));

export function openPromptTypeForm(page: Page, type?: PromptType): void {
  const name = type?.name ?? "";
  const icon = type?.icon ?? "file-text";
  setPromptTypeForm(page, () => ({ id: type?.id ?? null, name, icon, originalName: name, originalIcon: icon }), true);
}

export const editPromptTypeForm = (page: Page, change: Partial<PromptTypeForm>): void =>
  setPromptTypeForm(page, (form) => form && { ...form, ...change });

export const cancelPromptTypeForm = (page: Page): void => setPromptTypeForm(page, () => null, true);

export function closePromptTypesDialog(page: Page): void {
  if (promptTypeFormChanged(findDialog(page.get().dialog, "promptTypes")?.form)) {
    page.confirm({
      title: "Discard prompt type changes?",
      detail: "The unsaved name and icon changes will be lost.",
      action: "discardTypeManager",
    });
    return;
  }
  closeDialog(page, "promptTypes", true);
}

export async function submitPromptType(page: Page): Promise<void> {
  const form = findDialog(page.get().dialog, "promptTypes")?.form;
  if (!form) return;
  const { id, name, icon } = form;
  const change =
    id === null ? { type: "createPromptType" as const, name, icon } : { type: "updatePromptType" as const, id, name, icon };
  if (await page.applyChange(change)) setPromptTypeForm(page, () => null);
}

export const openArrangeDialog = (page: Page): void => showDialog(page, { kind: "arrange" });

export function setArrangement(page: Page, arrangement: { groupBy?: GroupBy; orderBy?: OrderBy }): void {
  const preferences = page.get().snapshot?.preferences;
  if (!preferences) return;
  void page.applyChange({
    type: "setArrangement",
    groupBy: arrangement.groupBy === undefined ? preferences.groupBy : arrangement.groupBy,
    orderBy: arrangement.orderBy ?? preferences.orderBy,
  });
}

export const openUpdatesDialog = (page: Page): void =>
  page.set((s) => ({ dialog: openedOver(s.dialog, { kind: "updates" }) }));

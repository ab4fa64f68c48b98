// The page's dialogs: what each holds while it is shown, and the one value that says which are
// open. A dialog opened over another keeps it beneath; that one is shown again, anew, when the
// dialog over it closes.
import type { Block, Change, Id, OpenedPrompt, SaveConflict } from "./library_types";

/** An editor's save that the library did not store, as the user may choose to make it after all:
 *  over the stored values of the fields that both sides changed (`conflict`, merged again with
 *  `opened`, the version the save was merged with; still as a new prompt when it was one in place
 *  of a deleted one), or as a new record in place of a deleted one. */
export type EditorSave =
  | { save: "promptOver"; opened: OpenedPrompt; conflict: SaveConflict; asNew: boolean }
  | { save: "promptAsNew" }
  | { save: "blockOver"; opened: Block; conflict: SaveConflict }
  | { save: "blockAsNew" };

export type ConfirmAction =
  | "quit"
  | "discardEditor"
  | "discardBlock"
  | "discardBlockShowPrompt"
  | "discardName"
  | "discardTypeManager"
  | EditorSave
  | Change;

export const isEditorSave = (action: ConfirmAction): action is EditorSave =>
  typeof action === "object" && "save" in action;

export interface ConfirmRequest {
  title: string;
  detail: string;
  action: ConfirmAction;
}

export interface NameForm {
  target: "bank" | "tag";
  id: Id | null;
  name: string;
  originalName: string;
}

export interface PromptTypeForm {
  id: Id | null;
  name: string;
  icon: string;
  originalName: string;
  originalIcon: string;
}

export type DialogContent =
  | { kind: "confirm"; request: ConfirmRequest }
  | { kind: "name"; form: NameForm }
  | { kind: "tags" }
  | { kind: "promptTypes"; form: PromptTypeForm | null }
  | { kind: "arrange" }
  | { kind: "updates" };

export type DialogKind = DialogContent["kind"];

/** An open dialog and the one it was opened over. */
export type Dialog = DialogContent & { under: Dialog | null };

export type DialogOf<K extends DialogKind> = Extract<Dialog, { kind: K }>;

/** The open dialogs, the one in front first. */
export function* openDialogs(dialog: Dialog | null): Generator<Dialog> {
  for (let at = dialog; at; at = at.under) yield at;
}

export function findDialog<K extends DialogKind>(dialog: Dialog | null, kind: K): DialogOf<K> | undefined {
  for (const open of openDialogs(dialog)) if (open.kind === kind) return open as DialogOf<K>;
  return undefined;
}

/** The dialogs with this one in front. A confirmation takes the place of one in front. */
export function openedOver(dialog: Dialog | null, content: DialogContent): Dialog {
  const under = content.kind === "confirm" && dialog?.kind === "confirm" ? dialog.under : dialog;
  return { ...content, under };
}

/** The dialogs with the front one of this kind changed. */
export function changedDialog<K extends DialogKind>(
  dialog: Dialog | null,
  kind: K,
  change: (open: DialogOf<K>) => Partial<DialogOf<K>>,
): Dialog | null {
  if (!dialog) return null;
  if (dialog.kind === kind) return { ...dialog, ...change(dialog as DialogOf<K>) } as Dialog;
  const under = changedDialog(dialog.under, kind, change);
  return under === dialog.under ? dialog : { ...dialog, under };
}

/** The dialogs without the front one of this kind: what it was opened over shows again. */
export function closedDialog(dialog: Dialog | null, kind: DialogKind): Dialog | null {
  if (!dialog) return null;
  if (dialog.kind === kind) return dialog.under;
  const under = closedDialog(dialog.under, kind);
  return under === dialog.under ? dialog : { ...dialog, under };
}

export const nameFormChanged = (form: NameForm): boolean => form.name !== form.originalName;

export function promptTypeFormChanged(form: PromptTypeForm | null | undefined): boolean {
  return form != null && (form.name !== form.originalName || form.icon !== form.originalIcon);
}

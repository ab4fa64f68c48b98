// Beside the updates dialog at most one other dialog is shown: the front one of the others. A
// dialog of the library's records shows only while there is a library.
import { findDialog, openDialogs, type Dialog } from "../state/dialog_state";
import type { PageState } from "../state/page_state";

const needsLibrary: ReadonlySet<Dialog["kind"]> = new Set(["promptTypes", "tags", "arrange"]);

export function shownDialog(state: PageState): Exclude<Dialog, { kind: "updates" }> | null {
  for (const dialog of openDialogs(state.dialog)) {
    if (dialog.kind === "updates") continue;
    return needsLibrary.has(dialog.kind) && state.snapshot === null ? null : dialog;
  }
  return null;
}

export const updatesDialogShown = (state: PageState): boolean => findDialog(state.dialog, "updates") !== undefined;

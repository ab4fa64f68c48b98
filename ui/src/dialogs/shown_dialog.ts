// Beside the updates dialog at most one other dialog is shown: the first whose condition holds.
// One whose flag stays set behind an earlier one comes back, shown anew, when that one closes.
import type { PageState } from "../state/page_state";

export type ShownDialog = "confirm" | "promptTypes" | "name" | "tags" | "arrange";

export function shownDialog(state: PageState): ShownDialog | null {
  const library = state.snapshot !== null;
  if (state.confirmRequest) return "confirm";
  if (state.promptTypesDialogOpen && library) return "promptTypes";
  if (state.nameDialog) return "name";
  if (state.tagsDialogOpen && library) return "tags";
  if (state.arrangeDialogOpen && library) return "arrange";
  return null;
}

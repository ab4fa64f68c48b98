// The page's whole transient state, held by the page's store, and the values derived from it.
import { findDialog, nameFormChanged, promptTypeFormChanged, type ConfirmRequest, type Dialog } from "./dialog_state";
import {
  promptDraftUnsaved,
  sharedBlockDraftUnsaved,
  type PromptEditorState,
  type SharedBlockEditorState,
} from "./editor_state";
import type { Bank, InterfaceScale, LibrarySnapshot, Theme, ViewMode } from "./library_types";
import { noTicks, type Ticks } from "./ticks";

export interface Toast {
  id: number;
  message: string;
}

export type ManageTab = "prompts" | "blocks";

export interface PageState {
  snapshot: LibrarySnapshot | null;
  busy: boolean;
  // False until the first load has answered, so the start-up screen says "Opening" from the
  // first paint instead of flashing the failure.
  firstLoadAnswered: boolean;
  error: string;
  searchText: string;
  toast: Toast | null;
  testLibrary?: boolean;
  macOS?: boolean;
  updaterLogPath: string;
  appVersion: string;
  dialog: Dialog | null;
  layoutBusy: boolean;
  promptEditor: PromptEditorState | null;
  sharedBlockEditor: SharedBlockEditorState | null;
  manageTab: ManageTab;
  /** The ticked prompts, by id with the creation time each had when ticked. */
  checkedPromptIds: Ticks;
}

export const initialPageState: PageState = {
  snapshot: null,
  busy: false,
  firstLoadAnswered: false,
  error: "",
  searchText: "",
  toast: null,
  updaterLogPath: "",
  appVersion: "",
  dialog: null,
  layoutBusy: false,
  promptEditor: null,
  sharedBlockEditor: null,
  manageTab: "prompts",
  checkedPromptIds: noTicks,
};

export const themeOf = (state: PageState): Theme => state.snapshot?.preferences.theme ?? "light";

export const scaleOf = (state: PageState): InterfaceScale =>
  state.snapshot?.preferences.interfaceScale ?? 100;

export const viewOf = (state: PageState): ViewMode =>
  state.snapshot?.preferences.viewMode ?? "use";

export function selectedBank(state: PageState): Bank | undefined {
  const snapshot = state.snapshot;
  return snapshot?.banks.find((bank) => bank.id === snapshot.preferences.bankId);
}

export const promptEditorUnsaved = (state: PageState): boolean =>
  state.promptEditor !== null && promptDraftUnsaved(state.promptEditor);

export const sharedBlockEditorUnsaved = (state: PageState): boolean =>
  state.sharedBlockEditor !== null && sharedBlockDraftUnsaved(state.sharedBlockEditor);

export function hasUnsavedWork(state: PageState): boolean {
  const name = findDialog(state.dialog, "name");
  return (
    promptEditorUnsaved(state) ||
    sharedBlockEditorUnsaved(state) ||
    (name !== undefined && nameFormChanged(name.form)) ||
    promptTypeFormChanged(findDialog(state.dialog, "promptTypes")?.form)
  );
}

export const anyDialogOpen = (state: PageState): boolean => state.dialog !== null;

/** The confirmation in front, if one is. */
export const confirmRequestOf = (state: PageState): ConfirmRequest | null =>
  state.dialog?.kind === "confirm" ? state.dialog.request : null;

export function hideLabel(state: PageState): string {
  if (state.macOS === undefined) return "Hide";
  return state.macOS ? "Hide to menu bar" : "Hide to tray";
}

/** The menu's entries are off while the page works, an editor of Manage is open, or a
 *  management dialog stands in front. */
export const menuLocked = (state: PageState): boolean =>
  state.busy ||
  (viewOf(state) === "manage" && (state.promptEditor !== null || state.sharedBlockEditor !== null)) ||
  findDialog(state.dialog, "tags") !== undefined ||
  findDialog(state.dialog, "promptTypes") !== undefined;

// The page's whole transient state, held by App, and the values derived from it.
import type { ConfirmRequest, NameDialogState, PromptTypeForm } from "./dialog_state";
import type { Bank, InterfaceScale, LibrarySnapshot, Theme, ViewMode } from "./library_types";

export interface Toast {
  id: number;
  message: string;
}

export interface PageState {
  snapshot: LibrarySnapshot | null;
  busy: boolean;
  error: string;
  searchText: string;
  toast: Toast | null;
  testLibrary?: boolean;
  macOS?: boolean;
  updaterLogPath: string;
  appVersion: string;
  confirmRequest: ConfirmRequest | null;
  nameDialog: NameDialogState | null;
  tagsDialogOpen: boolean;
  promptTypesDialogOpen: boolean;
  arrangeDialogOpen: boolean;
  promptTypeForm: PromptTypeForm | null;
  updatesDialogOpen: boolean;
}

export const initialPageState: PageState = {
  snapshot: null,
  busy: false,
  error: "",
  searchText: "",
  toast: null,
  updaterLogPath: "",
  appVersion: "",
  confirmRequest: null,
  nameDialog: null,
  tagsDialogOpen: false,
  promptTypesDialogOpen: false,
  arrangeDialogOpen: false,
  promptTypeForm: null,
  updatesDialogOpen: false,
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

export function hasUnsavedWork(state: PageState): boolean {
  const name = state.nameDialog;
  const form = state.promptTypeForm;
  return (
    (name !== null && name.name !== name.originalName) ||
    (form !== null && (form.name !== form.originalName || form.icon !== form.originalIcon))
  );
}

export const anyDialogOpen = (state: PageState): boolean =>
  state.confirmRequest !== null ||
  state.nameDialog !== null ||
  state.tagsDialogOpen ||
  state.promptTypesDialogOpen ||
  state.arrangeDialogOpen ||
  state.updatesDialogOpen;

export function hideLabel(state: PageState): string {
  if (state.macOS === undefined) return "Hide";
  return state.macOS ? "Hide to menu bar" : "Hide to tray";
}

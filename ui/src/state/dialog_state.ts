// What the open dialogs hold while they are shown.
import type { Change, Id } from "./library_types";

export type ConfirmAction =
  | "quit"
  | "discardEditor"
  | "discardBlock"
  | "discardBlockShowPrompt"
  | "discardName"
  | "discardTypeManager"
  | "savePromptOver"
  | "saveBlockOver"
  | Change;

export interface ConfirmRequest {
  title: string;
  detail: string;
  action: ConfirmAction;
}

export interface NameDialogState {
  kind: "bank" | "tag";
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

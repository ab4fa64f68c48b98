// Quitting from the menu, the tray's "quit-requested" or the updates dialog.
import { failureText } from "../native/bridge";
import type { ConfirmRequest } from "./dialog_state";

export interface QuitHost {
  isBusy(): boolean;
  /** False while an update is being fetched or installed. */
  canQuit(): boolean;
  hasUnsavedWork(): boolean;
  setError(text: string): void;
  confirm(request: ConfirmRequest): void;
  quitApp(): Promise<void>;
}

export function requestQuit(host: QuitHost): void {
  if (host.isBusy() || !host.canQuit()) {
    host.setError("Wait for the current operation to finish before quitting.");
    return;
  }
  if (host.hasUnsavedWork()) {
    host.confirm({
      title: "Discard changes and quit?",
      detail: "Your unsaved edits will be lost. Saved material stays in your library.",
      action: "quit",
    });
    return;
  }
  void quitNow(host);
}

/** Quits at once, unless an installation started meanwhile. */
export async function quitNow(host: QuitHost): Promise<void> {
  if (!host.canQuit()) {
    host.setError("Wait for installation to finish before quitting.");
    return;
  }
  try {
    await host.quitApp();
  } catch (failure) {
    host.setError(`Could not quit: ${failureText(failure)}`);
  }
}

// The program's own commands that the page calls.
import { invoke } from "./bridge";
import type { Change, ChangeResult, LibrarySnapshot, RuntimeInfo } from "./library_types";

export const fetchSnapshot = (): Promise<LibrarySnapshot> => invoke("load_library");

export const sendChange = (change: Change): Promise<ChangeResult> =>
  invoke("change_library", { change });

export const fetchRuntimeInfo = (): Promise<RuntimeInfo> => invoke("runtime_info");

export const quitApp = (): Promise<void> => invoke("quit_app");

// The program's own commands and the shell's operations that the page calls.
import { createRecordMemory, recordReader } from "./answer_records";
import { appWindow, invoke, listen, setZoom, writeClipboardText } from "./bridge";
import type { PageCalls } from "../state/page";
import type { Block, Change, ChangeResult, Id, LibrarySnapshot, RuntimeInfo } from "../state/library_types";

// Loads and changes answer the whole library: its records are read against the last answer's.
const libraryRecords = createRecordMemory();

export const nativeCalls: PageCalls = {
  fetchSnapshot: (): Promise<LibrarySnapshot> => invoke("load_library", {}, recordReader(libraryRecords)),
  sendChange: (change: Change): Promise<ChangeResult> =>
    invoke("change_library", { change }, recordReader<ChangeResult>(libraryRecords, (result) => result.library !== null)),
  writeClipboardText,
  fetchRuntimeInfo: (): Promise<RuntimeInfo> => invoke("runtime_info"),
  listen,
  quitApp: (): Promise<void> => invoke("quit_app"),
  installAgentSkill: (): Promise<string[]> => invoke("install_agent_skill"),
  hideWindow: appWindow.hide,
  reportDragRegion: (width, height) => invoke("set_drag_region", { width, height }),
  composeDraft: (text: string, blocks: Block[], chosen: Id[]): Promise<string> =>
    invoke("compose_draft", { text, blocks, chosen }),
  window: { ...appWindow, setZoom },
};

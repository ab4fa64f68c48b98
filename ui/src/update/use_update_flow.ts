// The update flow as the page holds it: its state for the dialog, the title bar and the menu.
import { useEffect, useState } from "react";
import { invoke } from "../native/bridge";
import type { Page } from "../state/page";
import { usePageSlice } from "../state/page_slice";
import { hasUnsavedWork } from "../state/page_state";
import {
  createUpdateFlow,
  initialUpdateState,
  isInstalling,
  updateBlocker,
  type UpdateFlowCalls,
  type UpdateState,
} from "./update_flow";
import { traceUpdate } from "./update_trace";
import { shellUpdater } from "./updater";

export const shellUpdateCalls: UpdateFlowCalls = {
  updater: shellUpdater,
  trace: traceUpdate,
  restartApp: () => invoke("restart_app"),
};

export interface UpdateFlowView {
  state: UpdateState;
  install(): void;
  /** A download or an installation runs. */
  installing: boolean;
}

export function useUpdateFlow(page: Page, calls: UpdateFlowCalls): UpdateFlowView {
  const [updateState, setUpdateState] = useState(initialUpdateState);
  const [flow] = useState(() =>
    createUpdateFlow(
      {
        isMacOS: () => page.get().macOS === true,
        updateBlocker: () => updateBlocker(page.isBusy(), hasUnsavedWork(page.get())),
        setState: setUpdateState,
      },
      calls,
    ),
  );

  useEffect(() => {
    page.setQuitGuard(flow.canQuit);
    return () => {
      page.setQuitGuard(() => true);
      flow.dispose();
    };
  }, [page, flow]);

  // Only the installed copy looks for updates: "testLibrary" exactly false.
  const enabled = usePageSlice((state) => state.testLibrary === false);
  useEffect(() => {
    if (enabled) flow.enable();
  }, [flow, enabled]);

  return { state: updateState, install: () => void flow.installUpdate(), installing: isInstalling(updateState) };
}

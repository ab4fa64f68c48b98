// The page's update flow, made once by the root and read by the title bar, the menu, the start-up
// screen and the updates dialog.
import { createContext, useContext, type ReactNode } from "react";
import { usePage } from "../state/page_context";
import type { UpdateFlowCalls } from "./update_flow";
import { useUpdateFlow, type UpdateFlowView } from "./use_update_flow";

/** What the title bar, the menu and the start-up screen show of a release the check found. */
export interface UpdateOffer {
  version: string;
  /** A download or an installation runs. */
  installing: boolean;
}

const UpdatesContext = createContext<UpdateFlowView | null>(null);

export function UpdatesProvider({ calls, children }: { calls: UpdateFlowCalls; children: ReactNode }) {
  const updates = useUpdateFlow(usePage(), calls);
  return <UpdatesContext.Provider value={updates}>{children}</UpdatesContext.Provider>;
}

export function useUpdates(): UpdateFlowView {
  const updates = useContext(UpdatesContext);
  if (!updates) throw new Error("useUpdates outside the page");
  return updates;
}

export function useUpdateOffer(): UpdateOffer | null {
  const { state, installing } = useUpdates();
  return state.release ? { version: state.release.version, installing } : null;
}

import type { Prompt } from "../state/library_types";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { promptEditorUnsaved, sharedBlockEditorUnsaved, type ManageTab } from "../state/page_state";
import { PromptsSidebar } from "./PromptsSidebar";
import { SharedBlocksSidebar } from "./SharedBlocksSidebar";

const tabs: readonly { tab: ManageTab; label: string }[] = [
  { tab: "prompts", label: "Prompts" },
  { tab: "blocks", label: "Shared blocks" },
];

export function ManagementSidebar({ visible }: { visible: readonly Prompt[] }) {
  const page = usePage();
  const state = usePageSlice((s) => ({
    manageTab: s.manageTab,
    busy: s.busy,
    unsaved: promptEditorUnsaved(s) || sharedBlockEditorUnsaved(s),
    blockCount: s.snapshot!.sharedBlocks.length,
  }));
  const { unsaved } = state;
  const counts: Record<ManageTab, number> = { prompts: visible.length, blocks: state.blockCount };
  return (
    <aside className="management-sidebar" aria-label="Prompt management">
      <div className="segmented sidebar-tabs" role="tablist" aria-label="Manage">
        {tabs.map(({ tab, label }) => {
          const shown = state.manageTab === tab;
          return (
            <button
              key={tab}
              type="button"
              role="tab"
              aria-selected={shown}
              aria-pressed={shown}
              disabled={!shown && (state.busy || unsaved)}
              title={unsaved ? "Save or cancel your changes first" : undefined}
              onClick={() => page.set({ manageTab: tab })}
            >
              {label}
              <span className="tab-count">{counts[tab]}</span>
            </button>
          );
        })}
      </div>
      {state.manageTab === "prompts" ? <PromptsSidebar visible={visible} /> : <SharedBlocksSidebar />}
    </aside>
  );
}

import { Link2, Plus, Wrench } from "lucide-react";
import type { ReactNode } from "react";
import { openNameDialog } from "../dialogs/dialog_actions";
import { openEditor } from "../editor/open_editor";
import { PromptEditor } from "../editor/PromptEditor";
import { visiblePrompts } from "../prompts/search";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { ManagementSidebar } from "./ManagementSidebar";
import { SharedBlockEditor } from "./SharedBlockEditor";

/** The Manage view: the sidebar with its two tabs and the detail pane. */
export function ManageView() {
  // The editors render themselves as they are typed in; the view around them stays as it is.
  const state = usePageSlice((s) => ({
    snapshot: s.snapshot!,
    searchText: s.searchText,
    manageTab: s.manageTab,
    promptOpen: s.promptEditor !== null,
    blockOpen: s.sharedBlockEditor !== null,
  }));
  const visible = visiblePrompts(state.snapshot, state.searchText);
  return (
    <main className="workspace mode-manage">
      <ManagementSidebar visible={visible} />
      {state.manageTab === "prompts" ? (
        state.promptOpen ? (
          <PromptEditor />
        ) : (
          <NoPromptOpen />
        )
      ) : state.blockOpen ? (
        <SharedBlockEditor />
      ) : (
        <DetailEmpty icon={<Link2 size={28} strokeWidth={1.3} aria-hidden="true" />} heading="No shared block open">
          Pick a shared block to edit it for every prompt that uses it, or create one. Renaming a block updates its
          markers in those prompts.
        </DetailEmpty>
      )}
    </main>
  );
}

function DetailEmpty({ icon, heading, children, action }: { icon: ReactNode; heading: string; children: ReactNode; action?: ReactNode }) {
  return (
    <section className="management-detail-empty">
      {icon}
      <h1>{heading}</h1>
      <p>{children}</p>
      {action}
    </section>
  );
}

function NoPromptOpen() {
  const page = usePage();
  const { hasBank, busy } = usePageSlice((s) => ({ hasBank: s.snapshot!.banks.length > 0, busy: s.busy }));
  return (
    <DetailEmpty
      icon={<Wrench size={28} strokeWidth={1.3} aria-hidden="true" />}
      heading={hasBank ? "No prompt open" : "Create your first bank"}
      action={
        <button
          type="button"
          className="primary-button"
          disabled={busy}
          onClick={() => (hasBank ? void openEditor(page) : openNameDialog(page, "bank"))}
        >
          <Plus size={15} aria-hidden="true" />
          {hasBank ? "New prompt" : "New bank"}
        </button>
      }
    >
      {hasBank
        ? "Pick a prompt from the list to edit it, or start a new one. Select several with the checkboxes to move, retype, tag or delete them together."
        : "Banks organize your prompts."}
    </DetailEmpty>
  );
}

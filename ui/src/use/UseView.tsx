import { FileText } from "lucide-react";
import { useDeferredValue, useMemo } from "react";
import { orderLabel } from "../dialogs/arrangement";
import { openNameDialog } from "../dialogs/dialog_actions";
import { openEditor } from "../editor/open_editor";
import { visiblePrompts } from "../prompts/search";
import type { LibrarySnapshot } from "../state/library_types";
import type { Page } from "../state/page";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { countOf } from "../text";
import { PromptList } from "./PromptList";
import { rowHandlers } from "./use_actions";
import { UseToolbar } from "./UseToolbar";

/** The Use view: find a prompt, make its choices, copy it. */
export function UseView() {
  const page = usePage();
  const state = usePageSlice((s) => ({ snapshot: s.snapshot!, searchText: s.searchText, busy: s.busy }));
  const { snapshot } = state;
  const { prompts, tags, preferences } = snapshot;
  // Typing shows in the field at once; the list follows as soon as it is rendered.
  const searchText = useDeferredValue(state.searchText);
  // The search reads only the prompts and the tags: another snapshot with the same two keeps the list.
  const visible = useMemo(() => visiblePrompts({ prompts, tags }, searchText), [prompts, tags, searchText]);
  const handlers = useMemo(() => rowHandlers(page), [page]);
  const tagNames = useMemo(() => new Map(tags.map((tag) => [tag.id, tag.name])), [tags]);
  const expanded = useMemo(() => new Set(preferences.expandedPromptIds), [preferences.expandedPromptIds]);
  const collapsed = useMemo(() => new Set(preferences.collapsedGroups), [preferences.collapsedGroups]);
  const promptsUseBlocks = useMemo(() => prompts.some((prompt) => prompt.usedBlockIds.length > 0), [prompts]);

  return (
    <main className="workspace mode-use">
      <UseToolbar snapshot={snapshot} busy={state.busy} promptsUseBlocks={promptsUseBlocks} />
      <section className="library-content" aria-label="Saved prompts">
        {visible.length > 0 ? (
          <PromptList
            prompts={visible}
            promptTypes={snapshot.promptTypes}
            groupBy={preferences.groupBy}
            collapsedGroups={collapsed}
            sharedBlocks={snapshot.sharedBlocks}
            tagNames={tagNames}
            showParts={preferences.showVariations}
            expandedPromptIds={expanded}
            onToggleGroup={handlers.onToggleGroup}
            onToggleExpanded={handlers.onToggleExpanded}
            onCopy={handlers.onCopy}
            onChoose={handlers.onChoose}
            onEdit={handlers.onEdit}
          />
        ) : (
          <ListEmptyState page={page} snapshot={snapshot} searchText={searchText} busy={state.busy} />
        )}
      </section>
      <footer className="use-footer">
        <span>{countOf(visible.length, "prompt")}</span>
        <span>Click to copy · hover to preview · {orderLabel(preferences.orderBy)}</span>
      </footer>
    </main>
  );
}

interface EmptyProps {
  page: Page;
  snapshot: LibrarySnapshot;
  searchText: string;
  busy: boolean;
}

function ListEmptyState({ page, snapshot, searchText, busy }: EmptyProps) {
  const noBank = snapshot.banks.length === 0;
  const filtered = searchText !== "" || snapshot.preferences.promptTypeIds.length > 0;
  const [heading, text] = noBank
    ? ["A place for your prompts", "Create a bank to start your local library."]
    : filtered
      ? ["No prompts match", "Try another word, or clear the bank and type filters."]
      : ["A little space for a good prompt", "Add a prompt, or change the bank, type, or search."];
  return (
    <div className="empty-state">
      <FileText size={25} strokeWidth={1.3} aria-hidden="true" />
      <h2>{heading}</h2>
      <p>{text}</p>
      <button
        type="button"
        className="outline-button"
        disabled={busy}
        onClick={() => (noBank ? openNameDialog(page, "bank") : void openEditor(page))}
      >
        {noBank ? "Create a bank" : "Create a prompt"}
      </button>
    </div>
  );
}

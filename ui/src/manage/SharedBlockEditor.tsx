import { ChevronRight, Trash } from "lucide-react";
import { useId } from "react";
import { whatSharedBlockLacks } from "../blocks/draft_blocks";
import { openedDraftKey } from "../state/editor_state";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { sharedBlockEditorUnsaved } from "../state/page_state";
import { EllipsisText } from "../widgets/EllipsisText";
import { UnsavedChip } from "../widgets/UnsavedChip";
import {
  cancelSharedBlock,
  confirmSharedBlockDeletion,
  editSharedBlock,
  openUserPrompt,
  submitSharedBlock,
} from "./shared_block_actions";
import { SharedBlockFields } from "./SharedBlockFields";

/** The detail pane of the Shared blocks tab: one shared block of the library, or a new one. */
export function SharedBlockEditor() {
  const page = usePage();
  const { editor, snapshot, busy, unsaved } = usePageSlice((s) => ({
    editor: s.sharedBlockEditor!,
    snapshot: s.snapshot!,
    busy: s.busy,
    unsaved: sharedBlockEditorUnsaved(s),
  }));
  const lackId = useId();
  const { draft, original } = editor;
  const lacks = whatSharedBlockLacks(draft);
  const usedBy = snapshot.sharedBlocks.find((block) => block.id === draft.id)?.usedBy ?? [];
  const listed = new Set(snapshot.prompts.map((prompt) => prompt.id));
  const savedId = original.id;
  return (
    <form
      className="editor"
      onSubmit={(event) => {
        event.preventDefault();
        void submitSharedBlock(page);
      }}
    >
      <header className="editor-crumb">
        <EllipsisText className="crumb-bank" text="Shared blocks" />
        <ChevronRight size={14} aria-hidden="true" />
        <EllipsisText as="strong" text={original.key || "New block"} />
        <span className="editor-spacer" />
        {unsaved && <UnsavedChip />}
      </header>
      <fieldset className="editor-fields" disabled={busy}>
        <div className="shared-block-page">
          <SharedBlockFields
            key={openedDraftKey(original)}
            draft={draft}
            originalKey={savedId == null ? null : original.key}
            usedBy={usedBy}
            openablePromptIds={unsaved ? new Set() : listed}
            listedPromptIds={listed}
            onDraft={(changed) => editSharedBlock(page, changed)}
            onOpenPrompt={(id) => void openUserPrompt(page, id)}
          />
        </div>
      </fieldset>
      <footer className="editor-footer">
        {savedId != null && (
          <button
            type="button"
            className="danger-button"
            disabled={busy || usedBy.length > 0}
            title={usedBy.length > 0 ? "Remove its marker from every prompt that uses it first" : undefined}
            onClick={() => confirmSharedBlockDeletion(page, { ...original, id: savedId })}
          >
            <Trash size={15} aria-hidden="true" />
            Delete
          </button>
        )}
        <span className="editor-spacer" />
        {lacks !== null && (
          <p id={lackId} className="editor-save-lack">
            {lacks}
          </p>
        )}
        <button type="button" className="outline-button" disabled={busy} onClick={() => cancelSharedBlock(page)}>
          Cancel
        </button>
        <button
          type="submit"
          className="primary-button"
          disabled={busy || !unsaved || lacks !== null}
          aria-describedby={lacks !== null ? lackId : undefined}
        >
          {busy ? "Saving…" : "Save"}
        </button>
      </footer>
    </form>
  );
}

import { ChevronRight, Link2, Plus, Trash } from "lucide-react";
import { memo, useCallback, useId } from "react";
import { draftComplete } from "../blocks/draft_blocks";
import { promptDisplayName } from "../prompts/prompt_display";
import { openedDraftKey } from "../state/editor_state";
import type { SharedBlock } from "../state/library_types";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { promptEditorUnsaved } from "../state/page_state";
import { countOf, isBlank } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { SelectMenu } from "../widgets/SelectMenu";
import { UnsavedChip } from "../widgets/UnsavedChip";
import { DraftFields } from "./DraftFields";
import { closeEditor, confirmPromptDeletion, editDraft, setDraft, submitPrompt } from "./editor_actions";
import { EditorSide } from "./EditorSide";
import { insertBlock } from "./insert_block";
import { whatPromptDraftLacks } from "./prompt_draft_lacks";
import { TemplateInput } from "./TemplateInput";

/** The prompt editor of the Manage view's detail pane, shown while a draft is open. */
export function PromptEditor() {
  const page = usePage();
  const { busy, snapshot, editor, unsaved } = usePageSlice((s) => ({
    busy: s.busy,
    snapshot: s.snapshot,
    editor: s.promptEditor,
    unsaved: promptEditorUnsaved(s),
  }));
  // Stable, so the text area's ref is not attached again at every key.
  const registerText = useCallback((area: HTMLTextAreaElement | null) => page.setElement("promptText", area), [page]);
  const lackId = useId();
  // Closing the editor renders the view around it without it.
  if (!snapshot || !editor) return null;
  const { draft, original } = editor;
  const saved = draft.id === null ? undefined : snapshot.prompts.find((prompt) => prompt.id === draft.id);
  const bankName = snapshot.banks.find((bank) => bank.id === draft.bankId)?.name ?? "No bank";
  const lacks = whatPromptDraftLacks(draft, snapshot.sharedBlocks);
  const savable = draft.bankId !== null && !isBlank(draft.text) && draftComplete(draft, snapshot.sharedBlocks);

  return (
    <form
      className="editor"
      onSubmit={(event) => {
        event.preventDefault();
        void submitPrompt(page);
      }}
    >
      <header className="editor-crumb">
        <EllipsisText className="crumb-bank" text={bankName} />
        <ChevronRight size={14} aria-hidden="true" />
        <EllipsisText as="strong" text={draft.id === null ? "New prompt" : promptDisplayName(draft)} />
        <span className="editor-spacer" />
        {unsaved && <UnsavedChip />}
        {saved && <span className="crumb-stats">{`${saved.copyCount} ${saved.copyCount === 1 ? "copy" : "copies"}`}</span>}
      </header>
      <fieldset className="editor-fields" disabled={busy}>
        <div className="editor-body">
          {/* The fields begin afresh, and take the focus, for each prompt opened. */}
          <section key={openedDraftKey(original)} className="editor-main" aria-label="Prompt">
            <DraftFields
              name={draft.name}
              flagged={draft.flagged}
              promptTypeId={draft.promptTypeId}
              bankId={draft.bankId}
              tagNames={draft.tagNames}
              focusName={original.id !== null}
              promptTypes={snapshot.promptTypes}
              banks={snapshot.banks}
              tags={snapshot.tags}
            />
            <TemplateInput
              ref={registerText}
              value={draft.text}
              autoFocus={original.id === null}
              onChange={(text) => editDraft(page, { text })}
            />
          </section>
          <EditorSide
            draft={draft}
            sharedBlocks={snapshot.sharedBlocks}
            chosen={saved?.chosenOptionIds ?? []}
            insertMenu={<InsertBlockMenu sharedBlocks={snapshot.sharedBlocks} />}
            onDraft={(next) => setDraft(page, next)}
          />
        </div>
      </fieldset>
      <footer className="editor-footer">
        {draft.id !== null && (
          <button type="button" className="danger-button" disabled={busy} onClick={() => confirmPromptDeletion(page)}>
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
        <button type="button" className="outline-button" disabled={busy} onClick={() => closeEditor(page)}>
          Cancel
        </button>
        <button
          type="submit"
          className="primary-button"
          disabled={busy || !savable}
          aria-describedby={lacks !== null ? lackId : undefined}
        >
          {busy ? "Saving…" : "Save"}
        </button>
      </footer>
    </form>
  );
}

/** A marker at the text's cursor: a new block's, or a shared block's. */
const InsertBlockMenu = memo(function InsertBlockMenu({ sharedBlocks }: { sharedBlocks: readonly SharedBlock[] }) {
  const page = usePage();
  return (
    <SelectMenu
      className="insert-block-menu"
      label="Insert a block at the cursor"
      // No value: the New block option's empty value is not a choice made.
      value={null}
      triggerContent={
        <>
          <Plus size={14} aria-hidden="true" />
          Insert block
        </>
      }
      options={[
        { value: "", label: "New block" },
        ...sharedBlocks.map((block) => ({
          value: block.key,
          label: block.key,
          icon: <Link2 size={14} aria-hidden="true" />,
          meta: countOf(block.usedBy.length, "prompt"),
        })),
      ]}
      onChange={(value) => insertBlock(page, String(value))}
    />
  );
});

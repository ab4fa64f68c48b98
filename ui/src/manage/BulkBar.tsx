import { FolderInput, Shapes, Tags, Trash, X } from "lucide-react";
import type { ReactNode } from "react";
import type { Id, Prompt } from "../state/library_types";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { promptTypeOptions } from "../widgets/prompt_type_options";
import { SelectMenu } from "../widgets/SelectMenu";
import { AddTagPopover } from "./AddTagPopover";
import { applyBulkChange, confirmBulkDeletion, tickOnly } from "./bulk_actions";
import { checkedTags } from "./selection";

const trigger = (icon: ReactNode, word: string) => (
  <>
    {icon}
    <span>{word}</span>
  </>
);

/** The actions on every ticked prompt the list shows. */
export function BulkBar({ visible, checkedIds: ids }: { visible: readonly Prompt[]; checkedIds: Id[] }) {
  const page = usePage();
  const { snapshot, busy, checkedPromptIds } = usePageSlice((s) => ({
    snapshot: s.snapshot!,
    busy: s.busy,
    checkedPromptIds: s.checkedPromptIds,
  }));
  const tags = checkedTags(snapshot, visible, checkedPromptIds);
  return (
    <div className="bulk-bar" role="toolbar" aria-label="Bulk actions">
      <div className="bulk-bar-heading">
        <strong>{ids.length} selected</strong>
        {ids.length < visible.length && (
          <button
            type="button"
            className="bulk-link"
            disabled={busy}
            onClick={() => tickOnly(page, visible.map((prompt) => prompt.id))}
          >
            Select all {visible.length}
          </button>
        )}
        <span className="editor-spacer" />
        <button
          type="button"
          className="bulk-clear"
          aria-label="Clear selection"
          disabled={busy}
          onClick={() => tickOnly(page, [])}
        >
          <X size={14} aria-hidden="true" />
        </button>
      </div>
      <div className="bulk-actions">
        <SelectMenu
          className="bulk-action"
          label="Move selected prompts to bank"
          options={snapshot.banks.map((bank) => ({ value: bank.id, label: bank.name }))}
          placement="above"
          disabled={busy}
          triggerContent={trigger(<FolderInput size={15} aria-hidden="true" />, "Move")}
          onChange={(value) => void applyBulkChange(page, { type: "movePrompts", ids, bankId: Number(value) })}
        />
        <SelectMenu
          className="bulk-action"
          label="Set type of selected prompts"
          options={promptTypeOptions(snapshot.promptTypes)}
          placement="above"
          disabled={busy}
          triggerContent={trigger(<Shapes size={15} aria-hidden="true" />, "Type")}
          onChange={(value) =>
            void applyBulkChange(page, { type: "setPromptsType", ids, promptTypeId: value === "none" ? null : Number(value) })
          }
        />
        <AddTagPopover
          tags={snapshot.tags}
          disabled={busy}
          onAdd={(tagName) => applyBulkChange(page, { type: "tagPrompts", ids, tagName })}
        />
        <SelectMenu
          className="bulk-action"
          label="Remove a tag from selected prompts"
          options={tags.map((tag) => ({ value: tag.id, label: tag.name }))}
          placement="above"
          disabled={busy || tags.length === 0}
          triggerContent={trigger(<Tags size={15} aria-hidden="true" />, "Untag")}
          onChange={(value) => void applyBulkChange(page, { type: "untagPrompts", ids, tagId: Number(value) })}
        />
        <button type="button" className="bulk-action bulk-delete" disabled={busy} onClick={() => confirmBulkDeletion(page, ids)}>
          <Trash size={15} aria-hidden="true" />
          <span>Delete</span>
        </button>
      </div>
    </div>
  );
}

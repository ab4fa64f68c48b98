import { FolderInput, Shapes, Tags, Trash, X } from "lucide-react";
import type { ReactNode } from "react";
import type { Prompt } from "../state/library_types";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { promptTypeOptions } from "../widgets/prompt_type_options";
import { SelectMenu } from "../widgets/SelectMenu";
import { AddTagPopover } from "./AddTagPopover";
import { applyBulkChange, confirmBulkDeletion, tickOnly } from "./bulk_actions";
import { shownPrompts } from "../state/ticks";
import { checkedTags } from "./selection";

const trigger = (icon: ReactNode, word: string) => (
  <>
    {icon}
    <span>{word}</span>
  </>
);

/** The actions on every ticked prompt the list shows. */
export function BulkBar({ visible, checked }: { visible: readonly Prompt[]; checked: readonly Prompt[] }) {
  const page = usePage();
  const { snapshot, busy } = usePageSlice((s) => ({ snapshot: s.snapshot!, busy: s.busy }));
  const tags = checkedTags(snapshot, checked);
  const shown = shownPrompts(checked);
  return (
    <div className="bulk-bar" role="toolbar" aria-label="Bulk actions">
      <div className="bulk-bar-heading">
        <strong>{checked.length} selected</strong>
        {checked.length < visible.length && (
          <button
            type="button"
            className="bulk-link"
            disabled={busy}
            onClick={() => tickOnly(page, visible)}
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
          onChange={(value) => {
            const bank = snapshot.banks.find((b) => b.id === Number(value));
            if (bank) void applyBulkChange(page, { type: "movePrompts", ...shown, bankId: bank.id, bankName: bank.name });
          }}
        />
        <SelectMenu
          className="bulk-action"
          label="Set type of selected prompts"
          options={promptTypeOptions(snapshot.promptTypes)}
          placement="above"
          disabled={busy}
          triggerContent={trigger(<Shapes size={15} aria-hidden="true" />, "Type")}
          onChange={(value) =>
            void applyBulkChange(page, { type: "setPromptsType", ...shown, promptTypeId: value === "none" ? null : Number(value) })
          }
        />
        <AddTagPopover
          tags={snapshot.tags}
          disabled={busy}
          onAdd={(tagName) => applyBulkChange(page, { type: "tagPrompts", ...shown, tagName })}
        />
        <SelectMenu
          className="bulk-action"
          label="Remove a tag from selected prompts"
          options={tags.map((tag) => ({ value: tag.id, label: tag.name }))}
          placement="above"
          disabled={busy || tags.length === 0}
          triggerContent={trigger(<Tags size={15} aria-hidden="true" />, "Untag")}
          onChange={(value) => {
            const tag = tags.find((t) => t.id === Number(value));
            if (tag) void applyBulkChange(page, { type: "untagPrompts", ...shown, tagId: tag.id, tagName: tag.name });
          }}
        />
        <button type="button" className="bulk-action bulk-delete" disabled={busy} onClick={() => confirmBulkDeletion(page, checked)}>
          <Trash size={15} aria-hidden="true" />
          <span>Delete</span>
        </button>
      </div>
    </div>
  );
}

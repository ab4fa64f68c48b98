import { Folder, Star } from "lucide-react";
import { memo } from "react";
import type { Bank, Id, PromptType, Tag } from "../state/library_types";
import { usePage } from "../state/page_context";
import { promptTypeOptions } from "../widgets/prompt_type_options";
import { SelectMenu } from "../widgets/SelectMenu";
import { editDraft } from "./editor_actions";
import { TagInput } from "./TagInput";

export interface DraftFieldsProps {
  name: string;
  flagged: boolean;
  promptTypeId: Id | null;
  bankId: Id | null;
  tagNames: readonly string[];
  /** The name field takes the focus when the prompt opens. */
  focusName: boolean;
  promptTypes: readonly PromptType[];
  banks: readonly Bank[];
  tags: readonly Tag[];
}

/** The draft's name, flag, type, bank and tags: drawn again only when one of them changes, not at
 *  every key typed in the prompt's text. */
export const DraftFields = memo(function DraftFields({
  name,
  flagged,
  promptTypeId,
  bankId,
  tagNames,
  focusName,
  promptTypes,
  banks,
  tags,
}: DraftFieldsProps) {
  const page = usePage();
  return (
    <>
      <div className="editor-name-row">
        <input
          aria-label="Name"
          placeholder="Untitled prompt"
          title="Optional. When blank, the first line of the text is shown instead."
          autoFocus={focusName}
          value={name}
          onChange={(event) => editDraft(page, { name: event.target.value })}
        />
        <button
          type="button"
          className="flag-toggle"
          aria-pressed={flagged}
          aria-label="Flag prompt"
          title={flagged ? "Flagged" : "Not flagged"}
          onClick={() => editDraft(page, { flagged: !flagged })}
        >
          <Star size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="editor-meta-row">
        <SelectMenu
          className="meta-select"
          label="Prompt type"
          value={promptTypeId ?? "none"}
          options={promptTypeOptions(promptTypes)}
          onChange={(value) => editDraft(page, { promptTypeId: value === "none" ? null : Number(value) })}
        />
        <SelectMenu
          className="meta-select"
          label="Bank"
          value={bankId}
          placeholder="Choose a bank"
          leading={<Folder size={14} aria-hidden="true" />}
          options={banks.map((bank) => ({ value: bank.id, label: bank.name }))}
          onChange={(value) => editDraft(page, { bankId: Number(value) })}
        />
        <div className="meta-tags" title="Type to search existing tags. New tags are created when you save.">
          <TagInput value={tagNames} libraryTags={tags} onChange={(names) => editDraft(page, { tagNames: names })} />
        </div>
      </div>
    </>
  );
});

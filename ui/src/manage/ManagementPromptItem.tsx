import { Folder, GitBranch, Shapes } from "lucide-react";
import { promptDisplayName } from "../prompts/prompt_display";
import type { Prompt, PromptType } from "../state/library_types";
import { countOf } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { FlagBadge } from "../widgets/FlagBadge";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";

export interface ManagementPromptItemProps {
  prompt: Prompt;
  bankName: string;
  promptType?: PromptType;
  selected: boolean;
  checked: boolean;
  onSelect: () => void;
  onCheck: (checked: boolean) => void;
  locked: boolean;
}

export function ManagementPromptItem({ prompt, bankName, promptType, selected, checked, onSelect, onCheck, locked }: ManagementPromptItemProps) {
  const name = promptDisplayName(prompt);
  const blocks = prompt.usedBlockIds.length;
  return (
    <div className="management-prompt-item" data-checked={checked || undefined}>
      <label className="management-prompt-check">
        <input
          type="checkbox"
          aria-label={`Select ${name}`}
          checked={checked}
          disabled={locked}
          onChange={(event) => onCheck(event.target.checked)}
        />
      </label>
      <button
        type="button"
        className="management-prompt-row"
        aria-pressed={selected}
        disabled={locked && !selected}
        onClick={onSelect}
      >
        <span className="management-prompt-text">
          <span className="management-prompt-title">
            <span>{name}</span>
            {prompt.flagged && <FlagBadge />}
          </span>
          <small className="management-prompt-meta">
            <span>
              <Folder size={12} aria-hidden="true" />
              <EllipsisText text={bankName} />
            </span>
            <span>
              {promptType ? <PromptTypeIcon icon={promptType.icon} size={12} /> : <Shapes size={12} aria-hidden="true" />}
              <EllipsisText text={promptType ? promptType.name : "No type"} />
            </span>
            {blocks > 0 && (
              <span>
                <GitBranch size={12} aria-hidden="true" />
                {countOf(blocks, "block")}
              </span>
            )}
          </small>
        </span>
      </button>
    </div>
  );
}

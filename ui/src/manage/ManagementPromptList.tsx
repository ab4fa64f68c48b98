import { useRef } from "react";
import { groupPrompts } from "../prompts/grouping";
import type { Bank, GroupBy, Id, Prompt, PromptType } from "../state/library_types";
import { isTicked, type Ticks } from "../state/ticks";
import { useListWindow } from "../widgets/list_window";
import { ManagementPromptItem } from "./ManagementPromptItem";

/** A group heading's height with the space above it, until the list has been laid out. */
const assumedHeading = 36;
const windowOptions = { rowSelector: ".management-prompt-item", scrollsItself: false };

export interface ManagementPromptListProps {
  prompts: readonly Prompt[];
  banks: readonly Bank[];
  promptTypes: readonly PromptType[];
  groupBy: GroupBy;
  /** The open draft's prompt, or null. */
  selectedId: Id | null;
  checkedIds: Ticks;
  onSelect: (prompt: Prompt) => void;
  onCheck: (prompt: Prompt, checked: boolean) => void;
  /** The open draft has unsaved changes: only its own row stays enabled. */
  locked: boolean;
}

export function ManagementPromptList({
  prompts,
  banks,
  promptTypes,
  groupBy,
  selectedId,
  checkedIds,
  onSelect,
  onCheck,
  locked,
}: ManagementPromptListProps) {
  const groups = groupBy === null ? [{ key: "all", label: "", prompts }] : groupPrompts(prompts, groupBy, promptTypes);
  const bankNames = new Map(banks.map((bank) => [bank.id, bank.name]));
  const types = new Map(promptTypes.map((type) => [type.id, type]));
  const list = useRef<HTMLDivElement>(null);
  const slotsOf = useListWindow(list, windowOptions);
  const slots = slotsOf(
    groups.map((group) => ({ key: group.key, rows: group.prompts.map((prompt) => prompt.id) })),
    groupBy === null ? 0 : assumedHeading,
  );
  return (
    <div ref={list} className="management-prompt-list">
      {groups.map((group, index) => (
        <section key={group.key} className="management-prompt-group">
          {groupBy !== null && (
            <h2>
              <span>{group.label}</span>
              <span>{group.prompts.length}</span>
            </h2>
          )}
          {slots[index].map((slot) => {
            if ("spacer" in slot) {
              const leading = slot.spacer === "before" ? group.key : undefined;
              return <div key={slot.spacer} aria-hidden="true" data-rows-of={leading} style={{ height: slot.height }} />;
            }
            const prompt = group.prompts[slot.row];
            const selected = prompt.id === selectedId;
            return (
              <ManagementPromptItem
                key={prompt.id}
                prompt={prompt}
                bankName={bankNames.get(prompt.bankId) ?? "Unknown bank"}
                promptType={prompt.promptTypeId === null ? undefined : types.get(prompt.promptTypeId)}
                selected={selected}
                checked={isTicked(checkedIds, prompt)}
                onSelect={() => {
                  if (!selected) onSelect(prompt);
                }}
                onCheck={(checked) => onCheck(prompt, checked)}
                locked={locked}
              />
            );
          })}
        </section>
      ))}
    </div>
  );
}

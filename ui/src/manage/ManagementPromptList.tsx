import { useRef } from "react";
import { groupPrompts } from "../prompts/grouping";
import type { Bank, GroupBy, Id, Prompt, PromptType } from "../state/library_types";
import { estimatedRowsTop, rowsInView, useListWindow } from "../widgets/list_window";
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
  checkedIds: ReadonlySet<Id>;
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
  const { view, shown } = useListWindow(list, windowOptions);
  const rows = groups.map((group) => ({ key: group.key, rows: group.prompts.map((prompt) => prompt.id) }));
  const rowsTop = estimatedRowsTop(view, rows, groupBy === null ? 0 : assumedHeading);
  shown.clear();
  return (
    <div ref={list} className="management-prompt-list">
      {groups.map((group, index) => {
        const range = rowsInView(view, rowsTop[index], rows[index].rows);
        shown.set(group.key, rows[index].rows.slice(range.first, range.end));
        return (
          <section key={group.key} className="management-prompt-group">
            {groupBy !== null && (
              <h2>
                <span>{group.label}</span>
                <span>{group.prompts.length}</span>
              </h2>
            )}
            <div aria-hidden="true" data-rows-of={group.key} style={{ height: range.before }} />
            {group.prompts.slice(range.first, range.end).map((prompt) => {
              const selected = prompt.id === selectedId;
              return (
                <ManagementPromptItem
                  key={prompt.id}
                  prompt={prompt}
                  bankName={bankNames.get(prompt.bankId) ?? "Unknown bank"}
                  promptType={prompt.promptTypeId === null ? undefined : types.get(prompt.promptTypeId)}
                  selected={selected}
                  checked={checkedIds.has(prompt.id)}
                  onSelect={() => {
                    if (!selected) onSelect(prompt);
                  }}
                  onCheck={(checked) => onCheck(prompt, checked)}
                  locked={locked}
                />
              );
            })}
            <div aria-hidden="true" style={{ height: range.after }} />
          </section>
        );
      })}
    </div>
  );
}

import { ChevronDown } from "lucide-react";
import { memo, useRef } from "react";
import { groupPrompts, type PromptGroup } from "../prompts/grouping";
import type { GroupBy, Id, Prompt, PromptType } from "../state/library_types";
import { useListWindow, type RowSlot } from "../widgets/list_window";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";
import { PromptItem, type RowInputs } from "./PromptItem";

/** A group's heading with the space above it, until the list has been laid out. */
const assumedHeading = 38;
const windowOptions = { rowSelector: ".prompt-item", scrollsItself: true };

interface RowsInputs extends RowInputs {
  expandedPromptIds: ReadonlySet<Id>;
}

interface Props extends RowsInputs {
  prompts: readonly Prompt[];
  promptTypes: readonly PromptType[];
  groupBy: GroupBy;
  collapsedGroups: ReadonlySet<string>;
  onToggleGroup: (key: string) => void;
}

/** The Use view's prompts, flat or in groups by type; of a long list only the rows near its
 *  visible part. */
export const PromptList = memo(function PromptList({ prompts, promptTypes, groupBy, collapsedGroups, onToggleGroup, ...rows }: Props) {
  const list = useRef<HTMLDivElement>(null);
  const slotsOf = useListWindow(list, windowOptions);
  const grouped = groupBy === null ? null : groupPrompts(prompts, groupBy, promptTypes);
  const groups: readonly { key: string; prompts: readonly Prompt[] }[] = grouped ?? [{ key: "all", prompts }];
  const open = (key: string) => grouped === null || !collapsedGroups.has(key);
  const slots = slotsOf(
    groups.map((group) => ({ key: group.key, rows: open(group.key) ? group.prompts.map((prompt) => prompt.id) : [] })),
    groupBy === null ? 0 : assumedHeading,
  );
  return (
    <div ref={list} className="prompt-list">
      {grouped === null ? (
        <PromptRows groupKey="all" prompts={prompts} slots={slots[0]} {...rows} />
      ) : (
        grouped.map((group, index) => (
          <PromptGroupSection
            key={group.key}
            group={group}
            promptTypes={promptTypes}
            open={open(group.key)}
            slots={slots[index]}
            onToggleGroup={onToggleGroup}
            {...rows}
          />
        ))
      )}
    </div>
  );
});

interface GroupProps extends RowsInputs {
  group: PromptGroup;
  promptTypes: readonly PromptType[];
  open: boolean;
  slots: RowSlot[];
  onToggleGroup: (key: string) => void;
}

function PromptGroupSection({ group, promptTypes, open, slots, onToggleGroup, ...rows }: GroupProps) {
  const typeId = group.prompts[0].promptTypeId;
  const type = group.key.endsWith(":none") ? undefined : promptTypes.find((candidate) => candidate.id === typeId);
  return (
    <section className="prompt-group" data-collapsed={String(!open)}>
      <header className="prompt-group-heading">
        <h2>
          <button type="button" className="prompt-group-toggle" aria-expanded={open} onClick={() => onToggleGroup(group.key)}>
            <ChevronDown className="prompt-group-chevron" size={11} aria-hidden="true" />
            <span className="prompt-group-name">
              {type && <PromptTypeIcon icon={type.icon} />}
              {group.label}
            </span>
            <span className="prompt-group-count">{group.prompts.length}</span>
          </button>
        </h2>
      </header>
      {open && <PromptRows groupKey={group.key} prompts={group.prompts} slots={slots} {...rows} />}
    </section>
  );
}

interface RowsProps extends RowsInputs {
  groupKey: string;
  prompts: readonly Prompt[];
  slots: RowSlot[];
}

/** The group's rows; of a long list those near its visible part, between spacers standing for
 *  the others. */
function PromptRows({ groupKey, prompts, slots, expandedPromptIds, ...row }: RowsProps) {
  return slots.map((slot) => {
    if ("spacer" in slot) {
      const leading = slot.spacer === "before" ? groupKey : undefined;
      return <div key={slot.spacer} aria-hidden="true" data-rows-of={leading} style={{ height: slot.height }} />;
    }
    const prompt = prompts[slot.row];
    return <PromptItem key={prompt.id} prompt={prompt} expanded={expandedPromptIds.has(prompt.id)} {...row} />;
  });
}

import { ChevronDown } from "lucide-react";
import { memo } from "react";
import { groupPrompts, type PromptGroup } from "../prompts/grouping";
import type { GroupBy, Id, Prompt, PromptType } from "../state/library_types";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";
import { PromptItem, type RowInputs } from "./PromptItem";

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

/** The Use view's prompts, flat or in groups by type. */
export const PromptList = memo(function PromptList({ prompts, promptTypes, groupBy, collapsedGroups, onToggleGroup, ...rows }: Props) {
  return (
    <div className="prompt-list">
      {groupBy === null ? (
        <PromptRows prompts={prompts} {...rows} />
      ) : (
        groupPrompts(prompts, groupBy, promptTypes).map((group) => (
          <PromptGroupSection
            key={group.key}
            group={group}
            promptTypes={promptTypes}
            open={!collapsedGroups.has(group.key)}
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
  onToggleGroup: (key: string) => void;
}

function PromptGroupSection({ group, promptTypes, open, onToggleGroup, ...rows }: GroupProps) {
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
      {open && <PromptRows prompts={group.prompts} {...rows} />}
    </section>
  );
}

function PromptRows({ prompts, expandedPromptIds, ...row }: RowsInputs & { prompts: readonly Prompt[] }) {
  return prompts.map((prompt) => (
    <PromptItem key={prompt.id} prompt={prompt} expanded={expandedPromptIds.has(prompt.id)} {...row} />
  ));
}

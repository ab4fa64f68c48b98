import { ChevronDown, GitBranch, Link2, Pencil } from "lucide-react";
import { memo } from "react";
import { choiceBlocks, optionDisplayName, promptDisplayName } from "../prompts/prompt_display";
import type { Block, Id, Prompt, SharedBlock } from "../state/library_types";
import { isBlank, plural } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { FlagBadge } from "../widgets/FlagBadge";
import { IconButton } from "../widgets/IconButton";
import { usePreviewTooltip } from "../widgets/PreviewTooltip";
import { PartToggle } from "./PartToggle";
import type { RowHandlers } from "./use_actions";

export interface RowInputs extends Omit<RowHandlers, "onToggleGroup"> {
  sharedBlocks: readonly SharedBlock[];
  tagNames: ReadonlyMap<Id, string>;
  showParts: boolean;
}

interface Props extends RowInputs {
  prompt: Prompt;
  expanded: boolean;
}

const chosenIn = (block: Block, chosen: ReadonlySet<Id>) => block.options.some((option) => option.id != null && chosen.has(option.id));

/** One prompt of the Use list: copy it with a click, open its choices, edit it. Rendered again
 *  only when its inputs change: a prompt that did not change keeps its object. */
export const PromptItem = memo(function PromptItem(props: Props) {
  const { prompt, sharedBlocks, tagNames, showParts, expanded, onToggleExpanded, onCopy, onChoose, onEdit } = props;
  const name = promptDisplayName(prompt);
  const choices = choiceBlocks(prompt, sharedBlocks);
  const total = choices.length;
  const chosen = new Set(prompt.chosenOptionIds);
  const tags = prompt.tagIds.flatMap((id) => {
    const tag = tagNames.get(id);
    return tag === undefined ? [] : [{ id, name: tag }];
  });
  const chosenNames = choices.flatMap((block) =>
    block.options.flatMap((option, index) => (option.id != null && chosen.has(option.id) ? [optionDisplayName(option, index)] : [])),
  );
  const made = choices.filter((block) => chosenIn(block, chosen)).length;
  const shown = total > 0 && (showParts || expanded);
  const { handlers, tooltip } = usePreviewTooltip("Copies", prompt.composed);
  const showOrHide = shown ? "Hide" : "Show";

  return (
    <div className="prompt-item">
      <div className="prompt-row">
        <button type="button" className="prompt-copy" aria-label={`Copy ${name}`} onClick={() => onCopy(prompt)} {...handlers}>
          <span className="prompt-list-text">
            <span className="prompt-title-line">
              <strong>{name}</strong>
              {prompt.flagged && <FlagBadge />}
            </span>
            {chosenNames.length > 0 && <EllipsisText className="prompt-chosen" text={chosenNames.join(" · ")} />}
            {tags.length > 0 && (
              <span className="prompt-tags-inline">
                {tags.map((tag) => (
                  <EllipsisText key={tag.id} className="prompt-tag" text={tag.name} />
                ))}
              </span>
            )}
          </span>
        </button>
        {tooltip}
        {total > 0 && (
          <button
            type="button"
            className="prompt-parts-toggle"
            aria-expanded={shown}
            aria-label={`${showOrHide} the ${total} ${plural(total, "choice")} of ${name}`}
            title={
              showParts
                ? "Choices are shown for every prompt (use the header button to change)"
                : `${showOrHide} the choices (${made} of ${total} made)`
            }
            disabled={showParts}
            onClick={() => onToggleExpanded(prompt)}
          >
            <GitBranch size={12} aria-hidden="true" />
            {made > 0 ? `${made}/${total}` : total}
            <ChevronDown size={12} aria-hidden="true" />
          </button>
        )}
        <IconButton label={`Edit ${name}`} onClick={() => onEdit(prompt)}>
          <Pencil size={14} aria-hidden="true" />
        </IconButton>
      </div>
      {shown && (
        <div className="prompt-sub">
          {choices.map((block) => (
            <div
              key={block.id ?? block.key}
              className="block-choice"
              role={block.mode === "one" ? "radiogroup" : "group"}
              aria-label={block.key}
            >
              <span
                className="block-choice-key"
                title={`${block.shared ? "Shared block" : "Block"} {{${block.key}}}: ${block.mode === "one" ? "choose one, or none" : "choose any"}`}
              >
                {block.shared && <Link2 size={11} aria-hidden="true" />}
                {block.key}
              </span>
              {block.options.map((option, index) => {
                if (option.id == null) return null;
                const optionId = option.id;
                const on = chosen.has(optionId);
                return (
                  <PartToggle
                    key={optionId}
                    label={optionDisplayName(option, index)}
                    on={on}
                    single={block.mode === "one"}
                    flagged={option.flagged}
                    unnamed={isBlank(option.name)}
                    preview={option.text}
                    note={`{{${block.key}}}`}
                    onToggle={() => onChoose(prompt, optionId, !on)}
                  />
                );
              })}
            </div>
          ))}
        </div>
      )}
    </div>
  );
});

import { ChevronRight, Link2 } from "lucide-react";
import { memo } from "react";
import { optionDisplayName } from "../prompts/prompt_display";
import type { Block } from "../state/library_types";
import { plural, trimWhiteSpace } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { modeLabel } from "./block_edits";
import { BlockKeyInput } from "./BlockKeyInput";
import { BlockModeSwitch } from "./BlockModeSwitch";
import { OptionList } from "./OptionList";

export interface BlockItemProps {
  block: Block;
  open: boolean;
  /** How many prompts use the library's shared block of this id; null for none. */
  uses: number | null;
  taken: (name: string) => boolean;
  onToggle: (block: Block) => void;
  onChange: (block: Block) => void;
  onRename: (block: Block, name: string) => void;
}

/** What a closed block shows of its content. */
export function blockSummary(block: Block): string {
  if (block.mode === "fixed") return trimWhiteSpace(block.options[0]?.text ?? "") || "Empty";
  if (block.options.length === 0) return "No options yet";
  return block.options.map(optionDisplayName).join(" · ");
}

const SharedIcon = ({ size }: { size: number }) => (
  <Link2 className="block-shared-icon" size={size} role="img" aria-label="Shared" />
);

/** One block of a prompt's side panel: closed, its name, mode and summary; open, its name (or
 *  where it is shared), its mode, the Share button and its options. Drawn again only when its
 *  own props change, not at every key typed in the prompt's text. */
export const BlockItem = memo(function BlockItem({ block, open, uses, taken, onToggle, onChange, onRename }: BlockItemProps) {
  return (
    <div className="block-item" data-open={open || undefined}>
      <div className="block-head">
        <button
          type="button"
          className="block-toggle"
          aria-expanded={open}
          aria-label={open ? `Close ${block.key}` : undefined}
          onClick={() => onToggle(block)}
        >
          <ChevronRight className="block-chevron" size={14} aria-hidden="true" />
          {!open && (
            <>
              <code className="block-name">{block.key}</code>
              {block.shared && <SharedIcon size={12} />}
              <span className="block-mode">{modeLabel(block.mode)}</span>
              <EllipsisText className="block-summary" text={blockSummary(block)} />
            </>
          )}
        </button>
        {open && (
          <>
            {block.shared ? (
              <span className="block-shared" title="Shared">
                <code className="block-name">{block.key}</code>
                <SharedIcon size={12} />
                {uses !== null && (
                  <span className="block-shared-count">
                    {" by "}
                    <span className="block-uses">{uses}</span>
                    {` ${plural(uses, "prompt")}`}
                  </span>
                )}
                . Editing it here changes it everywhere.
              </span>
            ) : (
              <BlockKeyInput block={block} taken={taken} onRename={(name) => onRename(block, name)} />
            )}
            <span className="editor-spacer" />
            <BlockModeSwitch block={block} onChange={onChange} />
            {!block.shared && (
              <button
                type="button"
                className="block-share"
                title="Move this block to the library so any prompt can use it by its name"
                onClick={() => onChange({ ...block, shared: true })}
              >
                <Link2 size={13} aria-hidden="true" />
                Share
              </button>
            )}
          </>
        )}
      </div>
      {open && (
        <div className="block-body">
          <OptionList block={block} onChange={onChange} />
        </div>
      )}
    </div>
  );
});

import { sameKey, withoutKeyBreaks } from "../blocks/block_rules";
import { BlockModeSwitch } from "../blocks/BlockModeSwitch";
import { OptionList } from "../blocks/OptionList";
import type { Block, BlockUsage, Id } from "../state/library_types";
import { isBlank, plural, trimWhiteSpace } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";

export interface SharedBlockFieldsProps {
  draft: Block;
  /** The key as saved, or null for a new block. */
  originalKey: string | null;
  usedBy: readonly BlockUsage[];
  /** The users that can be opened now. */
  openablePromptIds: ReadonlySet<Id>;
  /** The prompts the current bank and type selection shows. */
  listedPromptIds: ReadonlySet<Id>;
  onDraft: (draft: Block) => void;
  onOpenPrompt: (id: Id) => void;
}

const marker = (key: string) => <code>{`{{${key}}}`}</code>;

export function SharedBlockFields({
  draft,
  originalKey,
  usedBy,
  openablePromptIds,
  listedPromptIds,
  onDraft,
  onOpenPrompt,
}: SharedBlockFieldsProps) {
  const key = trimWhiteSpace(draft.key);
  const renaming = originalKey !== null && !isBlank(draft.key) && !sameKey(draft.key, originalKey);
  return (
    <div className="shared-block-fields">
      <div className="shared-block-name">
        <span aria-hidden="true">{"{{"}</span>
        <input
          aria-label="Block name"
          placeholder="name"
          maxLength={40}
          size={Math.max(6, draft.key.length)}
          autoFocus={originalKey === null}
          value={draft.key}
          onChange={(event) => onDraft({ ...draft, key: withoutKeyBreaks(event.target.value) })}
        />
        <span aria-hidden="true">{"}}"}</span>
        <span className="editor-spacer" />
        <BlockModeSwitch block={draft} onChange={onDraft} />
      </div>
      {renaming && usedBy.length > 0 && (
        <p className="side-hint">
          Saving renames {marker(originalKey)} to {marker(key)} in {usedBy.length} {plural(usedBy.length, "prompt")}.
        </p>
      )}
      <div className="shared-block-options">
        <OptionList block={draft} onChange={onDraft} />
      </div>
      <section className="shared-block-users" aria-labelledby="block-users-title">
        <h2 id="block-users-title">
          Used by <span className="tab-count">{usedBy.length}</span>
        </h2>
        {usedBy.length > 0 ? (
          <div className="block-users">
            {usedBy.map((user) =>
              openablePromptIds.has(user.promptId) ? (
                <button
                  key={user.promptId}
                  type="button"
                  className="block-user"
                  title="Open this prompt"
                  onClick={() => onOpenPrompt(user.promptId)}
                >
                  <EllipsisText text={user.label} />
                </button>
              ) : (
                <span
                  key={user.promptId}
                  className="block-user"
                  title={
                    listedPromptIds.has(user.promptId)
                      ? "Save or cancel your changes first"
                      : "Outside the current bank or type filter"
                  }
                >
                  <EllipsisText text={user.label} />
                </span>
              ),
            )}
          </div>
        ) : (
          <p className="side-hint">
            No prompt uses it yet. Write {marker(key || "name")} in a prompt, or use Insert block in its editor.
          </p>
        )}
      </section>
    </div>
  );
}

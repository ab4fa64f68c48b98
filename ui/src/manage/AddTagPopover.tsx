import { Search, Tag as TagIcon } from "lucide-react";
import { useRef, useState, type CSSProperties, type KeyboardEvent, type ToggleEvent } from "react";
import type { Tag } from "../state/library_types";
import { isBlank } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { focusByInput } from "../widgets/focus_by_input";
import { useFollowTrigger } from "../widgets/follow_trigger";
import { forInputMethod } from "../widgets/input_method";
import { placeAddTagPopover, placementStyle, viewportNow } from "../widgets/popover_placement";
import { usePopoverId } from "../widgets/SelectMenu";
import { matchingTags, newTagName, tagNameToAdd } from "./tag_matching";

export interface AddTagPopoverProps {
  tags: readonly Tag[];
  disabled: boolean;
  /** Adds the tag; answers whether the change was stored. */
  onAdd: (name: string) => Promise<boolean>;
}

const label = "Add a tag to selected prompts";

/** The bulk Tag action: find a tag of the library, or create one by its name. */
export function AddTagPopover({ tags, disabled, onAdd }: AddTagPopoverProps) {
  const id = usePopoverId("add-tag");
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const [style, setStyle] = useState<CSSProperties>({});
  const triggerRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const fieldRef = useRef<HTMLInputElement>(null);
  const shown = matchingTags(tags, typed);
  const created = newTagName(tags, typed);

  const place = () => {
    const box = triggerRef.current!.getBoundingClientRect();
    setStyle(placementStyle(placeAddTagPopover(box, viewportNow())));
  };
  useFollowTrigger(open, triggerRef, place);
  const onToggle = (event: ToggleEvent<HTMLDivElement>) => {
    const opened = event.newState === "open";
    setOpen(opened);
    // At once, as a menu does: what is typed while the web view still draws goes into the field.
    if (opened) focusByInput(fieldRef.current);
    else setTyped("");
  };
  const add = async (name: string) => {
    if (!name) return;
    if (await onAdd(name)) {
      setTyped("");
      popoverRef.current?.hidePopover?.();
    }
  };
  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || forInputMethod(event.nativeEvent)) return;
    event.preventDefault();
    void add(tagNameToAdd(tags, typed));
  };

  return (
    <div className="select-menu bulk-action">
      <button
        ref={triggerRef}
        type="button"
        className="select-trigger select-trigger-compact"
        aria-label={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        aria-controls={id}
        popoverTarget={id}
        disabled={disabled}
        onClick={place}
      >
        <TagIcon size={15} aria-hidden="true" />
        <span>Tag</span>
      </button>
      <div
        ref={popoverRef}
        id={id}
        popover="auto"
        className="select-popover add-tag-popover"
        role="dialog"
        aria-label={label}
        style={style}
        onToggle={onToggle}
      >
        <label className="add-tag-field">
          <Search size={14} aria-hidden="true" />
          <input
            ref={fieldRef}
            placeholder="Find or create a tag"
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={onFieldKey}
          />
        </label>
        <div className="add-tag-list">
          {shown.map((tag) => (
            <button key={tag.id} type="button" onClick={() => void add(tag.name)}>
              <span className="select-option-label">
                <EllipsisText text={tag.name} />
              </span>
              <span className="select-option-meta">{tag.promptCount}</span>
            </button>
          ))}
          {created !== null && (
            <button type="button" onClick={() => void add(created)}>
              <span className="select-option-label">
                <EllipsisText text={`Create “${created}”`} />
              </span>
              <span className="select-option-meta">new</span>
            </button>
          )}
          {shown.length === 0 && isBlank(typed) && <p className="add-tag-empty">No tags yet. Type a name to create one.</p>}
        </div>
      </div>
    </div>
  );
}

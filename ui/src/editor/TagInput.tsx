import { X } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import type { Tag } from "../state/library_types";
import { isBlank } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { forInputMethod } from "../widgets/input_method";
import { usePopoverId } from "../widgets/SelectMenu";
import { tagEntries, withTagAdded } from "./tag_suggestions";

export interface TagInputProps {
  value: readonly string[];
  /** The library's tags, in its order. */
  libraryTags: readonly Tag[];
  onChange: (tagNames: string[]) => void;
}

/** The prompt's tags as chips, and a field that finds library tags or names a new one. */
export function TagInput({ value, libraryTags, onChange }: TagInputProps) {
  const listId = usePopoverId("tags");
  const [typed, setTyped] = useState("");
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const entries = open ? tagEntries(typed, value, libraryTags) : [];
  const activeIndex = entries.length === 0 ? null : Math.min(active, entries.length - 1);

  const add = (text: string) => {
    if (isBlank(text)) return;
    const added = withTagAdded(value, text, libraryTags);
    if (added !== value) onChange([...added]);
    setTyped("");
    setActive(0);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (forInputMethod(event.nativeEvent)) return;
    const { key } = event;
    if ((key === "ArrowDown" || key === "ArrowUp") && activeIndex !== null) {
      event.preventDefault();
      const step = key === "ArrowDown" ? 1 : -1;
      setActive((activeIndex + step + entries.length) % entries.length);
    } else if (key === "Enter" || key === ",") {
      event.preventDefault();
      if (isBlank(typed)) return;
      add(activeIndex === null ? typed : entries[activeIndex].name);
    } else if (key === "Backspace" && typed === "" && value.length > 0) {
      onChange(value.slice(0, -1));
    } else if (key === "Escape" && open) {
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
    }
  };

  return (
    <div className="tag-input">
      <div className="tag-input-box">
        {value.map((name, index) => (
          <span key={`${index}:${name}`} className="tag-chip">
            <EllipsisText text={name} />
            <button
              type="button"
              aria-label={`Remove tag ${name}`}
              onClick={() => onChange(value.filter((tag) => tag !== name))}
            >
              <X size={9} aria-hidden="true" />
            </button>
          </span>
        ))}
        <input
          type="text"
          role="combobox"
          aria-label="Add tag"
          aria-expanded={entries.length > 0}
          aria-controls={listId}
          aria-autocomplete="list"
          placeholder={value.length === 0 ? "Add a tag" : undefined}
          value={typed}
          onChange={(event) => {
            setTyped(event.target.value);
            setActive(0);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          onBlur={() => {
            add(typed);
            setOpen(false);
          }}
          onKeyDown={onKeyDown}
        />
      </div>
      {entries.length > 0 && (
        <ul className="tag-suggestions" id={listId} role="listbox">
          {entries.map((entry, index) => (
            <li
              key={`${entry.create}:${entry.name}`}
              role="option"
              aria-selected={index === activeIndex}
              onMouseDown={(event) => {
                event.preventDefault();
                add(entry.name);
              }}
            >
              {entry.create ? (
                <>
                  <small>Create</small>{" "}
                  <EllipsisText text={`“${entry.name}”`} />
                </>
              ) : (
                <EllipsisText text={entry.name} />
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

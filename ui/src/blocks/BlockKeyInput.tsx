import { useState, type KeyboardEvent } from "react";
import type { Block } from "../state/library_types";
import { trimWhiteSpace } from "../text";
import { forInputMethod } from "../widgets/input_method";
import { isValidBlockName, sameKey, withoutKeyBreaks } from "./block_rules";

export interface BlockKeyInputProps {
  block: Block;
  /** Whether another block of the draft or of the library has that name. */
  taken: (name: string) => boolean;
  onRename: (name: string) => void;
}

/** An own block's name, renamed on leaving the field or on Enter. A name that is not allowed
 *  or already taken puts the old one back. */
export function BlockKeyInput({ block, taken, onRename }: BlockKeyInputProps) {
  const [typed, setTyped] = useState(block.key);
  const [shownKey, setShownKey] = useState(block.key);
  if (shownKey !== block.key) {
    setShownKey(block.key);
    setTyped(block.key);
  }

  const commit = () => {
    const name = trimWhiteSpace(typed);
    if (name === block.key) return;
    if (isValidBlockName(name) && (sameKey(name, block.key) || !taken(name))) onRename(name);
    else setTyped(block.key);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter and Escape belong to an input method while it composes.
    if (forInputMethod(event.nativeEvent)) return;
    if (event.key === "Enter") {
      event.preventDefault();
      commit();
    } else if (event.key === "Escape") {
      setTyped(block.key);
    }
  };

  return (
    <input
      className="block-key-input"
      aria-label="Block name"
      title="Renaming also updates the markers in the text"
      maxLength={40}
      size={Math.max(6, typed.length + 1)}
      value={typed}
      onChange={(event) => setTyped(withoutKeyBreaks(event.target.value))}
      onBlur={commit}
      onKeyDown={onKeyDown}
    />
  );
}

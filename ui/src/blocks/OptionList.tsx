import { GripVertical, Plus, Star, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import type { Block, BlockOption } from "../state/library_types";
import { focusByInput } from "../widgets/focus_by_input";
import { moveOption, newOption } from "./block_edits";
import { OptionText } from "./OptionText";

export interface OptionListProps<T extends Block> {
  block: T;
  onChange: (block: T) => void;
}

let nextRowKey = 0;
const rowKey = () => `option-${++nextRowKey}`;

/** A block's options: a fixed block's one text, or rows that are edited, flagged, removed and
 *  put in order by dragging their grip or with its arrow keys. */
export function OptionList<T extends Block>({ block, onChange }: OptionListProps<T>) {
  const listRef = useRef<HTMLDivElement>(null);
  const [dragged, setDragged] = useState<number | null>(null);
  // Rows keep their elements while options move, so focus and typing stay with the option. A
  // block replaced from outside with another number of options gets rows afresh.
  const [keys, setKeys] = useState<readonly string[]>(() => block.options.map(rowKey));
  if (keys.length !== block.options.length) setKeys(block.options.map(rowKey));
  // Pointer moves and arrow keys act on the newest block, whatever render they started in.
  const latest = useRef({ block, onChange });
  useLayoutEffect(() => {
    latest.current = { block, onChange };
  });
  // The part of a row that takes the focus once that row is shown: a moved option's grip, a new
  // option's text, so that what is typed next goes into it.
  const focusNext = useRef<{ row: number; part: ".option-grip" | ".option-text" } | null>(null);
  const stopDragging = useRef<(() => void) | null>(null);

  useLayoutEffect(() => {
    if (focusNext.current === null) return;
    const { row, part } = focusNext.current;
    const target = listRef.current?.querySelectorAll(":scope > .option-row")[row]?.querySelector<HTMLElement>(part);
    if (!target) return;
    focusNext.current = null;
    focusByInput(target);
  });
  useEffect(() => () => stopDragging.current?.(), []);

  const setOptions = (options: BlockOption[]) => {
    const { block: current, onChange: report } = latest.current;
    const changed = { ...current, options };
    // A second pointer move may come before the new block is rendered.
    latest.current = { block: changed, onChange: report };
    report(changed);
  };
  const move = (from: number, to: number): boolean => {
    const options = latest.current.block.options;
    const moved = moveOption(options, from, to);
    if (moved === options) return false;
    setKeys((shown) => moveOption(shown, from, to));
    setOptions(moved as BlockOption[]);
    return true;
  };
  const edit = (index: number, change: Partial<BlockOption>) =>
    setOptions(latest.current.block.options.map((option, i) => (i === index ? { ...option, ...change } : option)));

  if (block.mode === "fixed") {
    const first = block.options[0];
    return first ? (
      <OptionText
        value={first.text}
        label="Block text"
        placeholder="Text always inserted at the marker"
        onChange={(text) => edit(0, { text })}
      />
    ) : null;
  }

  const startDragging = (event: PointerEvent<HTMLButtonElement>, index: number) => {
    // Only the main button (or a touch or pen contact) drags; a menu click must not.
    if (event.button !== 0) return;
    event.preventDefault();
    stopDragging.current?.();
    let at = index;
    setDragged(at);
    const onMove = (moveEvent: globalThis.PointerEvent) => {
      // A release that never reached the page (the button let go outside it) ends the drag.
      if (moveEvent.buttons === 0) return stop();
      const rows = [...(listRef.current?.querySelectorAll(":scope > .option-row") ?? [])];
      if (rows.length === 0) return;
      const below = rows.findIndex((row) => row.getBoundingClientRect().bottom > moveEvent.clientY);
      const target = below < 0 ? rows.length - 1 : below;
      if (target !== at && move(at, target)) {
        at = target;
        setDragged(at);
      }
    };
    const stop = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", stop);
      window.removeEventListener("pointercancel", stop);
      stopDragging.current = null;
      setDragged(null);
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", stop);
    window.addEventListener("pointercancel", stop);
    stopDragging.current = stop;
  };

  const onGripKey = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const step = event.key === "ArrowUp" ? -1 : event.key === "ArrowDown" ? 1 : 0;
    if (step === 0) return;
    event.preventDefault();
    if (move(index, index + step)) focusNext.current = { row: index + step, part: ".option-grip" };
  };

  const add = () => {
    focusNext.current = { row: block.options.length, part: ".option-text" };
    setKeys((shown) => [...shown, rowKey()]);
    setOptions([...block.options, newOption()]);
  };
  const remove = (index: number) => {
    setKeys((shown) => shown.filter((_, i) => i !== index));
    setOptions(block.options.filter((_, i) => i !== index));
  };

  return (
    <>
      <div className="option-list" ref={listRef}>
        {block.options.map((option, index) => {
          const n = index + 1;
          return (
            <div key={keys[index]} className="option-row" data-dragging={dragged === index || undefined}>
              <button
                type="button"
                className="option-grip"
                aria-label={`Move option ${n}: drag, or use the arrow keys`}
                title="Drag to reorder"
                onPointerDown={(event) => startDragging(event, index)}
                onKeyDown={(event) => onGripKey(event, index)}
              >
                <GripVertical size={13} aria-hidden="true" />
              </button>
              <div className="option-name-cell">
                <input
                  className="option-name"
                  aria-label={`Option ${n} name`}
                  placeholder={`Option ${n}`}
                  value={option.name}
                  onChange={(event) => edit(index, { name: event.target.value })}
                />
                <button
                  type="button"
                  className="option-flag"
                  aria-pressed={option.flagged}
                  aria-label={`Flag option ${n}`}
                  title={option.flagged ? "Flagged" : "Flag"}
                  onClick={() => edit(index, { flagged: !option.flagged })}
                >
                  <Star size={12} aria-hidden="true" />
                </button>
              </div>
              <OptionText
                value={option.text}
                label={`Option ${n} text`}
                placeholder="Text inserted when chosen"
                onChange={(text) => edit(index, { text })}
              />
              <button
                type="button"
                className="option-remove"
                aria-label={`Remove option ${n}`}
                title="Remove"
                onClick={() => remove(index)}
              >
                <X size={13} aria-hidden="true" />
              </button>
            </div>
          );
        })}
      </div>
      <button type="button" className="text-button block-add-option" onClick={add}>
        <Plus size={13} aria-hidden="true" />
        Add option
      </button>
    </>
  );
}

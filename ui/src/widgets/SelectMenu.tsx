import { Check, ChevronDown } from "lucide-react";
import {
  useId,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
  type ToggleEvent,
} from "react";
import { EllipsisText } from "./EllipsisText";
import { focusByInput } from "./focus_by_input";
import { useFollowTrigger } from "./follow_trigger";
import { placementStyle, placeSelectPopover, viewportNow } from "./popover_placement";

export type SelectValue = number | string;

export interface SelectOption {
  value: SelectValue;
  label: string;
  icon?: ReactNode;
  meta?: string;
}

export interface SelectMenuProps {
  label: string;
  /** The trigger's id, for a label of the field that holds the menu. */
  id?: string;
  value?: SelectValue | null;
  options: readonly SelectOption[];
  placeholder?: string;
  disabled?: boolean;
  className?: string;
  triggerContent?: ReactNode;
  selectedValues?: readonly SelectValue[];
  multiple?: boolean;
  triggerTitle?: string;
  active?: boolean;
  placement?: "below" | "above";
  leading?: ReactNode;
  onChange: (value: SelectValue) => void;
}

/** An id of the form "<prefix>-<unique text without colons>". */
export function usePopoverId(prefix: string): string {
  return `${prefix}-${useId().replace(/[^A-Za-z0-9_-]/g, "")}`;
}

/** ArrowDown, ArrowUp, Home and End move the focus among a popover's options, wrapping round. */
export function moveOptionFocus(event: KeyboardEvent<HTMLElement>): void {
  const options = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="option"]')];
  if (options.length === 0) return;
  const at = options.indexOf(document.activeElement as HTMLElement);
  const last = options.length - 1;
  const next: Record<string, number> = {
    ArrowDown: at < 0 || at === last ? 0 : at + 1,
    ArrowUp: at <= 0 ? last : at - 1,
    Home: 0,
    End: last,
  };
  if (!(event.key in next)) return;
  event.preventDefault();
  focusByInput(options[next[event.key]]);
}

/** The page's one drop-down menu: a trigger and a light-dismiss list box. */
export function SelectMenu({
  label,
  id: triggerId,
  value,
  options,
  placeholder,
  disabled,
  className = "",
  triggerContent,
  selectedValues,
  multiple = false,
  triggerTitle,
  active = false,
  placement = "below",
  leading,
  onChange,
}: SelectMenuProps) {
  const id = usePopoverId("select");
  const [open, setOpen] = useState(false);
  const [style, setStyle] = useState<CSSProperties>({});
  const triggerRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const current = options.find((option) => option.value === value);
  const isSelected = (option: SelectOption) =>
    selectedValues ? selectedValues.includes(option.value) : option.value === value;
  const title = triggerTitle ?? (triggerContent ? (current?.label ?? placeholder ?? label) : label);

  const place = () => {
    const box = triggerRef.current!.getBoundingClientRect();
    setStyle(placementStyle(placeSelectPopover(box, viewportNow(), placement)));
  };

  useFollowTrigger(open, triggerRef, place);
  const onToggle = (event: ToggleEvent<HTMLDivElement>) => {
    const opened = event.newState === "open";
    setOpen(opened);
    if (!opened) return;
    // At once, not on the next frame: the web view dispatches keys while it is still drawing (for
    // a second after the start), and a key that reached the trigger meanwhile would be lost, or
    // close the list again.
    const popover = event.currentTarget;
    focusByInput(
      popover.querySelector<HTMLElement>('[role="option"][aria-selected="true"]') ??
        popover.querySelector<HTMLElement>('[role="option"]'),
    );
  };

  const choose = (option: SelectOption) => {
    if (!multiple) popoverRef.current?.hidePopover?.();
    onChange(option.value);
  };

  return (
    <div className={className ? `select-menu ${className}` : "select-menu"}>
      <button
        ref={triggerRef}
        id={triggerId}
        type="button"
        className={triggerContent ? "select-trigger select-trigger-compact" : "select-trigger"}
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={id}
        popoverTarget={id}
        disabled={disabled}
        data-active={String(active)}
        title={title}
        onClick={place}
      >
        {triggerContent ?? (
          <>
            {leading}
            {current ? (
              <span className="select-value">
                {current.icon}
                <EllipsisText text={current.label} />
              </span>
            ) : (
              <span className="select-placeholder">{placeholder}</span>
            )}
            <ChevronDown className="select-chevron" size={15} aria-hidden="true" />
          </>
        )}
      </button>
      <div
        ref={popoverRef}
        id={id}
        popover="auto"
        className="select-popover"
        role="listbox"
        aria-multiselectable={multiple || undefined}
        aria-label={label}
        style={style}
        onToggle={onToggle}
        onKeyDown={moveOptionFocus}
      >
        {options.map((option) => {
          const selected = isSelected(option);
          return (
            <button
              key={String(option.value)}
              type="button"
              role="option"
              aria-selected={selected}
              onClick={() => choose(option)}
            >
              {selected ? (
                <Check className="select-check" size={14} aria-hidden="true" />
              ) : (
                <span className="select-check-space" />
              )}
              <span className="select-option-label">
                {option.icon}
                <EllipsisText text={option.label} />
              </span>
              {option.meta !== undefined && <span className="select-option-meta">{option.meta}</span>}
            </button>
          );
        })}
      </div>
    </div>
  );
}

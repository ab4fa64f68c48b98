import { useLayoutEffect, useRef } from "react";

export interface OptionTextProps {
  value: string;
  label: string;
  placeholder: string;
  onChange: (text: string) => void;
}

/** An option's text: one row high, growing and shrinking with its content. */
export function OptionText({ value, label, placeholder, onChange }: OptionTextProps) {
  const ref = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const area = ref.current!;
    area.style.height = "auto";
    area.style.height = `${area.scrollHeight + 2}px`;
  }, [value]);
  return (
    <textarea
      ref={ref}
      className="option-text"
      rows={1}
      aria-label={label}
      placeholder={placeholder}
      required
      spellCheck={false}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

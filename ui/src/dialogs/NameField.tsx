import { useId } from "react";

/** The required name field of a dialog's form, focused when the form is shown. */
export function NameField({ value, disabled, onChange }: { value: string; disabled: boolean; onChange: (name: string) => void }) {
  const fieldId = useId();
  return (
    <div className="field-control">
      <label className="field-label" htmlFor={fieldId}>
        Name
      </label>
      <input
        id={fieldId}
        type="text"
        required
        data-autofocus=""
        disabled={disabled}
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
    </div>
  );
}

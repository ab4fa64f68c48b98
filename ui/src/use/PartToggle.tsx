import { Check } from "lucide-react";
import { EllipsisText } from "../widgets/EllipsisText";
import { FlagBadge } from "../widgets/FlagBadge";
import { usePreviewTooltip } from "../widgets/PreviewTooltip";

interface Props {
  label: string;
  on: boolean;
  single: boolean;
  flagged: boolean;
  unnamed: boolean;
  preview: string;
  note: string;
  onToggle: () => void;
}

/** One option of a block to choose: a radio in a "one" block, else a switch. */
export function PartToggle({ label, on, single, flagged, unnamed, preview, note, onToggle }: Props) {
  const { handlers, tooltip } = usePreviewTooltip(note, preview);
  return (
    <>
      <button
        type="button"
        className="part-toggle"
        role={single ? "radio" : "switch"}
        data-single={single ? "true" : undefined}
        aria-checked={on}
        aria-label={label}
        onClick={onToggle}
        {...handlers}
      >
        <span className="part-check">{on && <Check size={12} strokeWidth={3} aria-hidden="true" />}</span>
        <EllipsisText className="part-label" data-unnamed={unnamed ? "true" : undefined} text={label} />
        {flagged && <FlagBadge />}
      </button>
      {tooltip}
    </>
  );
}

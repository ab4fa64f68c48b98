import { SlidersHorizontal } from "lucide-react";
import { arrangementActive } from "../prompts/filters";
import type { Preferences } from "../state/library_types";
import { usePage } from "../state/page_context";
import { arrangementLabel } from "./arrangement";
import { openArrangeDialog } from "./dialog_actions";

/** The toolbar button of both views that opens the arrange dialog; it says the arrangement and
 *  shows whether it is other than the default. */
export function ArrangeButton({ preferences, busy, iconSize }: { preferences: Preferences; busy: boolean; iconSize: number }) {
  const page = usePage();
  return (
    <button
      type="button"
      className="square-button"
      aria-label={`Arrange prompts: ${arrangementLabel(preferences)}`}
      title="Arrange"
      data-active={String(arrangementActive(preferences))}
      disabled={busy}
      onClick={() => openArrangeDialog(page)}
    >
      <SlidersHorizontal size={iconSize} aria-hidden="true" />
    </button>
  );
}

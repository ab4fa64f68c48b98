import { useEffect, useRef } from "react";
import { toggleTypeFilter } from "../prompts/filter_actions";
import type { Id, PromptType } from "../state/library_types";
import { usePage } from "../state/page_context";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";
import { sidewaysScroll } from "./sideways_wheel";

/** The type filter of the Use view: one chip per prompt type, several may be pressed. */
export function TypeChips({ promptTypes, selected, busy }: { promptTypes: readonly PromptType[]; selected: readonly Id[]; busy: boolean }) {
  const page = usePage();
  const rowRef = useRef<HTMLDivElement>(null);
  const clearRef = useRef<HTMLButtonElement>(null);
  const filtered = selected.length > 0;

  // "Clear" comes last, maybe beyond the row's end: it is brought into view when it appears.
  useEffect(() => {
    if (filtered) clearRef.current?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [filtered]);

  // A wheel that turns only up and down moves the row along (not passive: the page must not
  // scroll as well).
  useEffect(() => {
    const row = rowRef.current!;
    const onWheel = (event: WheelEvent) => {
      const by = sidewaysScroll(event, row);
      if (by === 0) return;
      event.preventDefault();
      row.scrollLeft += by;
    };
    row.addEventListener("wheel", onWheel, { passive: false });
    return () => row.removeEventListener("wheel", onWheel);
  }, []);

  return (
    <div ref={rowRef} className="type-chips" role="group" aria-label="Filter by type">
      {promptTypes.map((type) => (
        <button
          key={type.id}
          type="button"
          className="type-chip"
          aria-pressed={selected.includes(type.id)}
          title={`Show only ${type.name} prompts (select several to combine)`}
          disabled={busy}
          onClick={() => toggleTypeFilter(page, type.id)}
        >
          <PromptTypeIcon icon={type.icon} size={14} />
          {type.name}
        </button>
      ))}
      {filtered && (
        <button
          ref={clearRef}
          type="button"
          className="type-chip type-chip-clear"
          disabled={busy}
          onClick={() => toggleTypeFilter(page, "all")}
        >
          Clear
        </button>
      )}
    </div>
  );
}

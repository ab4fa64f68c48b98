import { toggleTypeFilter } from "../prompts/filter_actions";
import type { Id, PromptType } from "../state/library_types";
import { usePage } from "../state/page_context";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";

/** The type filter of the Use view: one chip per prompt type, several may be pressed. */
export function TypeChips({ promptTypes, selected, busy }: { promptTypes: readonly PromptType[]; selected: readonly Id[]; busy: boolean }) {
  const page = usePage();
  return (
    <div className="type-chips" role="group" aria-label="Filter by type">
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
      {selected.length > 0 && (
        <button type="button" className="type-chip type-chip-clear" disabled={busy} onClick={() => toggleTypeFilter(page, "all")}>
          Clear
        </button>
      )}
    </div>
  );
}

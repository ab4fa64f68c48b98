import { ChevronsDownUp, ChevronsUpDown, Folder, Plus } from "lucide-react";
import { ArrangeButton } from "../dialogs/ArrangeButton";
import { openNameDialog } from "../dialogs/dialog_actions";
import { openEditor } from "../editor/open_editor";
import { selectBankFilter } from "../prompts/filter_actions";
import { bankFilterOptions } from "../prompts/filters";
import type { LibrarySnapshot } from "../state/library_types";
import { usePage } from "../state/page_context";
import { SearchField } from "../widgets/SearchField";
import { SelectMenu } from "../widgets/SelectMenu";
import { TypeChips } from "./TypeChips";
import { toggleShowVariations } from "./use_actions";

interface Props {
  snapshot: LibrarySnapshot;
  busy: boolean;
  promptsUseBlocks: boolean;
}

export function UseToolbar({ snapshot, busy, promptsUseBlocks }: Props) {
  const page = usePage();
  const { preferences } = snapshot;
  const hasBank = snapshot.banks.length > 0;
  const newLabel = hasBank ? "New prompt" : "New bank";
  const variationsLabel = preferences.showVariations ? "Hide every prompt’s choices" : "Show every prompt’s choices";
  return (
    <div className="library-toolbar">
      <div className="toolbar-row">
        <SelectMenu
          className="bank-selector"
          label="Bank filter"
          leading={<Folder size={15} aria-hidden="true" />}
          options={bankFilterOptions(snapshot)}
          value={preferences.bankId ?? "all"}
          disabled={busy}
          onChange={(value) => selectBankFilter(page, value)}
        />
        <button
          type="button"
          className="primary-button"
          aria-label={newLabel}
          title={newLabel}
          disabled={busy}
          onClick={() => (hasBank ? void openEditor(page) : openNameDialog(page, "bank"))}
        >
          <Plus size={15} aria-hidden="true" />
          <span>New</span>
        </button>
      </div>
      <div className="toolbar-row">
        <SearchField />
        {promptsUseBlocks && (
          <button
            type="button"
            className="square-button"
            aria-label={variationsLabel}
            title={variationsLabel}
            aria-pressed={preferences.showVariations}
            disabled={busy}
            onClick={() => toggleShowVariations(page)}
          >
            {preferences.showVariations ? (
              <ChevronsDownUp size={16} aria-hidden="true" />
            ) : (
              <ChevronsUpDown size={16} aria-hidden="true" />
            )}
          </button>
        )}
        <ArrangeButton preferences={preferences} busy={busy} iconSize={16} />
      </div>
      {snapshot.promptTypes.length > 0 && (
        <TypeChips promptTypes={snapshot.promptTypes} selected={preferences.promptTypeIds} busy={busy} />
      )}
    </div>
  );
}

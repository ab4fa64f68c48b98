import { ChevronDown, FileText, Folder, Plus, Shapes } from "lucide-react";
import { ArrangeButton } from "../dialogs/ArrangeButton";
import { orderLabel } from "../dialogs/arrangement";
import { openNameDialog } from "../dialogs/dialog_actions";
import { openEditor } from "../editor/open_editor";
import { selectBankFilter, toggleTypeFilter } from "../prompts/filter_actions";
import { bankFilterOptions } from "../prompts/filters";
import type { Prompt } from "../state/library_types";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { promptEditorUnsaved } from "../state/page_state";
import { countOf } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";
import { SearchField } from "../widgets/SearchField";
import { SelectMenu } from "../widgets/SelectMenu";
import { BulkBar } from "./BulkBar";
import { tick, tickOnly } from "./bulk_actions";
import { ManagementPromptList } from "./ManagementPromptList";
import { checkedVisible, selectAllBox } from "./selection";

/** The Prompts tab of the sidebar: search, filters, the ticked list and the bulk bar. */
export function PromptsSidebar({ visible }: { visible: readonly Prompt[] }) {
  const page = usePage();
  const { busy, checkedPromptIds, openId, snapshot, searchText, locked } = usePageSlice((s) => ({
    busy: s.busy,
    checkedPromptIds: s.checkedPromptIds,
    openId: s.promptEditor?.draft.id ?? null,
    snapshot: s.snapshot!,
    searchText: s.searchText,
    locked: promptEditorUnsaved(s),
  }));
  const { preferences } = snapshot;
  const hasBank = snapshot.banks.length > 0;
  const typeIds = preferences.promptTypeIds;
  const shownTypes = snapshot.promptTypes.filter((type) => typeIds.includes(type.id));
  const typeText = shownTypes.length > 0 ? shownTypes.map((type) => type.name).join(", ") : "All types";
  const box = selectAllBox(visible, checkedPromptIds, busy, locked);
  const checked = checkedVisible(visible, checkedPromptIds);
  const filtered = searchText !== "" || typeIds.length > 0;

  return (
    <>
      <div className="sidebar-top">
        <div className="sidebar-row">
          <SearchField />
          <button
            type="button"
            className="primary-button"
            aria-label={hasBank ? "New prompt" : "New bank"}
            title={hasBank ? "Create a prompt" : "Create your first bank"}
            disabled={busy || locked}
            onClick={() => (hasBank ? void openEditor(page) : openNameDialog(page, "bank"))}
          >
            <Plus size={15} aria-hidden="true" />
            <span>New</span>
          </button>
        </div>
        <div className="sidebar-row sidebar-filters">
          <SelectMenu
            className="filter-menu"
            label="Bank filter"
            value={preferences.bankId ?? "all"}
            options={bankFilterOptions(snapshot)}
            disabled={busy}
            leading={<Folder size={14} aria-hidden="true" />}
            onChange={(value) => selectBankFilter(page, value)}
          />
          <SelectMenu
            className="filter-menu"
            label="Type filter"
            multiple
            value={typeIds.length === 1 ? typeIds[0] : "all"}
            selectedValues={typeIds.length > 0 ? typeIds : ["all"]}
            disabled={busy}
            triggerTitle={typeText}
            triggerContent={
              <>
                <Shapes size={14} aria-hidden="true" />
                <span className="select-value">
                  <EllipsisText text={typeText} />
                </span>
                <ChevronDown className="select-chevron" size={15} aria-hidden="true" />
              </>
            }
            options={[
              { value: "all", label: "All types" },
              ...snapshot.promptTypes.map((type) => ({
                value: type.id,
                label: type.name,
                icon: <PromptTypeIcon icon={type.icon} size={14} />,
              })),
            ]}
            onChange={(value) => toggleTypeFilter(page, value)}
          />
          <ArrangeButton preferences={preferences} busy={busy} iconSize={15} />
        </div>
      </div>
      <div className="select-all-row">
        <label>
          <input
            type="checkbox"
            checked={box.checked}
            disabled={box.disabled}
            onChange={(event) => tickOnly(page, event.target.checked ? visible : [])}
          />
          Select all
        </label>
        <span className="select-all-meta">
          {countOf(visible.length, "prompt")} · {orderLabel(preferences.orderBy)}
        </span>
      </div>
      <section className="management-list" aria-label="Saved prompts">
        {visible.length > 0 ? (
          <ManagementPromptList
            prompts={visible}
            banks={snapshot.banks}
            promptTypes={snapshot.promptTypes}
            groupBy={preferences.groupBy}
            selectedId={openId}
            checkedIds={checkedPromptIds}
            onSelect={(prompt) => void openEditor(page, prompt)}
            onCheck={(prompt, ticked) => tick(page, prompt, ticked)}
            locked={locked}
          />
        ) : (
          <div className="management-list-empty">
            <FileText size={22} strokeWidth={1.3} aria-hidden="true" />
            {filtered ? "No prompts match these filters." : "No prompts in this bank yet."}
          </div>
        )}
      </section>
      {checked.length > 0 && <BulkBar visible={visible} checked={checked} />}
    </>
  );
}

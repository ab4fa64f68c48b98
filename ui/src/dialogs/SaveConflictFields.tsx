import { useMemo } from "react";
import type { EditorSave } from "../state/dialog_state";
import { usePageSlice } from "../state/page_slice";
import { blockConflictRows, promptConflictRows, type ConflictRow } from "./conflict_rows";

export type OverStored = Extract<EditorSave, { save: "promptOver" | "blockOver" }>;

/** The fields that both the person and another program changed, each stored value beside the
 *  person's, as the question over the save lists them. */
export function SaveConflictFields({ action }: { action: OverStored }) {
  const { promptDraft, blockDraft, snapshot } = usePageSlice((s) => ({
    promptDraft: s.promptEditor?.draft ?? null,
    blockDraft: s.sharedBlockEditor?.draft ?? null,
    snapshot: s.snapshot,
  }));
  const rows = useMemo((): ConflictRow[] => {
    if (action.save === "blockOver") return blockDraft ? blockConflictRows(action.conflict, blockDraft) : [];
    if (!promptDraft || !snapshot) return [];
    return promptConflictRows(action.conflict, action.opened, promptDraft, snapshot);
  }, [action, promptDraft, blockDraft, snapshot]);
  if (rows.length === 0) return null;
  return (
    <dl className="conflict-fields" aria-label="Changed on both sides">
      {rows.map((row) => (
        <div key={row.key} className="conflict-field">
          <dt>{row.label}</dt>
          <dd>
            <div className="conflict-value">
              <span className="conflict-side">Stored</span>
              <pre>{row.stored}</pre>
            </div>
            <div className="conflict-value">
              <span className="conflict-side">Yours</span>
              <pre>{row.mine}</pre>
            </div>
          </dd>
        </div>
      ))}
    </dl>
  );
}

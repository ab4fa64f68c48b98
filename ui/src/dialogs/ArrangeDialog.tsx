import { useId } from "react";
import type { Preferences } from "../state/library_types";
import { usePage } from "../state/page_context";
import { ErrorBar } from "../widgets/ErrorBar";
import { SelectMenu } from "../widgets/SelectMenu";
import { AppDialog } from "./AppDialog";
import { groupLabels, orderLabels } from "./arrangement";
import { closeDialog, setArrangement } from "./dialog_actions";

export function ArrangeDialog({ preferences, busy, error }: { preferences: Preferences; busy: boolean; error: string }) {
  const page = usePage();
  const groupId = useId();
  const orderId = useId();
  return (
    <AppDialog title="Arrange prompts" busy={busy} onCancel={() => closeDialog(page, "arrange", true)}>
      <p>Optionally group prompts by type, then choose the order within each group.</p>
      <div className="arrangement-fields">
        <div className="field-control">
          <label className="field-label" htmlFor={groupId}>
            Group by
          </label>
          <SelectMenu
            id={groupId}
            label="Grouping"
            value={preferences.groupBy ?? "none"}
            options={groupLabels}
            disabled={busy}
            onChange={(value) => setArrangement(page, { groupBy: value === "none" ? null : "type" })}
          />
        </div>
        <div className="field-control">
          <label className="field-label" htmlFor={orderId}>
            Order
          </label>
          <SelectMenu
            id={orderId}
            label="Prompt order"
            value={preferences.orderBy}
            options={orderLabels}
            disabled={busy}
            onChange={(value) => setArrangement(page, { orderBy: value as Preferences["orderBy"] })}
          />
        </div>
      </div>
      <ErrorBar error={error} onDismiss={() => page.setError("")} />
      <div className="dialog-actions">
        <button
          type="button"
          className="solid-button"
          data-autofocus=""
          disabled={busy}
          onClick={() => closeDialog(page, "arrange")}
        >
          Done
        </button>
      </div>
    </AppDialog>
  );
}

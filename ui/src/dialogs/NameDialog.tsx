import { useId } from "react";
import type { NameDialogState } from "../state/dialog_state";
import { usePage } from "../state/page_context";
import { isBlank } from "../text";
import { ErrorBar } from "../widgets/ErrorBar";
import { AppDialog } from "./AppDialog";
import { closeNameDialog, submitName } from "./dialog_actions";

export function NameDialog({ dialog, busy, error }: { dialog: NameDialogState; busy: boolean; error: string }) {
  const page = usePage();
  const fieldId = useId();
  const title = `${dialog.kind === "bank" && dialog.id === null ? "New" : "Rename"} ${dialog.kind}`;
  return (
    <AppDialog title={title} busy={busy} onCancel={() => closeNameDialog(page)}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void submitName(page);
        }}
      >
        <div className="field-control">
          <label className="field-label" htmlFor={fieldId}>
            Name
          </label>
          <input
            id={fieldId}
            type="text"
            required
            data-autofocus=""
            disabled={busy}
            value={dialog.name}
            onChange={(event) => page.set((s) => ({ nameDialog: s.nameDialog && { ...s.nameDialog, name: event.target.value } }))}
          />
        </div>
        <ErrorBar error={error} onDismiss={() => page.setError("")} />
        <div className="dialog-actions">
          <button type="button" className="text-button" disabled={busy} onClick={() => closeNameDialog(page)}>
            Cancel
          </button>
          <button type="submit" className="solid-button" disabled={busy || isBlank(dialog.name)}>
            {busy ? "Saving…" : "Save name"}
          </button>
        </div>
      </form>
    </AppDialog>
  );
}

import type { NameForm } from "../state/dialog_state";
import { usePage } from "../state/page_context";
import { isBlank } from "../text";
import { ErrorBar } from "../widgets/ErrorBar";
import { AppDialog } from "./AppDialog";
import { closeNameDialog, editName, submitName } from "./dialog_actions";
import { NameField } from "./NameField";

export function NameDialog({ form, busy, error }: { form: NameForm; busy: boolean; error: string }) {
  const page = usePage();
  const title = `${form.target === "bank" && form.id === null ? "New" : "Rename"} ${form.target}`;
  return (
    <AppDialog title={title} busy={busy} onCancel={() => closeNameDialog(page)}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void submitName(page);
        }}
      >
        <NameField value={form.name} disabled={busy} onChange={(name) => editName(page, name)} />
        <ErrorBar error={error} onDismiss={() => page.setError("")} />
        <div className="dialog-actions">
          <button type="button" className="text-button" disabled={busy} onClick={() => closeNameDialog(page)}>
            Cancel
          </button>
          <button type="submit" className="solid-button" disabled={busy || isBlank(form.name)}>
            {busy ? "Saving…" : "Save name"}
          </button>
        </div>
      </form>
    </AppDialog>
  );
}

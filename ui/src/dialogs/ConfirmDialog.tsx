import type { ConfirmRequest } from "../state/dialog_state";
import { usePage } from "../state/page_context";
import { ErrorBar } from "../widgets/ErrorBar";
import { AppDialog } from "./AppDialog";
import { cancelConfirmation, runConfirmedAction } from "./confirm_action";

const savesOver = ({ action }: ConfirmRequest): boolean => action === "savePromptOver" || action === "saveBlockOver";

function actionLabel(request: ConfirmRequest): string {
  const { action } = request;
  if (action === "quit") return "Discard and quit";
  if (savesOver(request)) return "Save my version";
  return typeof action === "string" ? "Discard changes" : "Delete";
}

export function ConfirmDialog({ request, busy, error }: { request: ConfirmRequest; busy: boolean; error: string }) {
  const page = usePage();
  const cancel = () => cancelConfirmation(page);
  return (
    <AppDialog title={request.title} busy={busy} onCancel={cancel} focusKey={request}>
      <p>{request.detail}</p>
      <ErrorBar error={error} onDismiss={() => page.setError("")} />
      <div className="dialog-actions">
        <button type="button" className="text-button" data-autofocus="" disabled={busy} onClick={cancel}>
          {savesOver(request) ? "Keep editing" : "Cancel"}
        </button>
        <button type="button" className="danger-button" disabled={busy} onClick={() => void runConfirmedAction(page)}>
          {busy ? "Working…" : actionLabel(request)}
        </button>
      </div>
    </AppDialog>
  );
}

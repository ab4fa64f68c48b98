import { isEditorSave, type ConfirmRequest, type EditorSave } from "../state/dialog_state";
import { usePage } from "../state/page_context";
import { ErrorBar } from "../widgets/ErrorBar";
import { AppDialog } from "./AppDialog";
import { cancelConfirmation, runConfirmedAction } from "./confirm_action";

const editorSaveLabels: Record<EditorSave["save"], string> = {
  promptOver: "Save my version",
  blockOver: "Save my version",
  promptAsNew: "Save as new prompt",
  blockAsNew: "Save as new block",
};

function actionLabel({ action }: ConfirmRequest): string {
  if (action === "quit") return "Discard and quit";
  if (isEditorSave(action)) return editorSaveLabels[action.save];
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
          {isEditorSave(request.action) ? "Keep editing" : "Cancel"}
        </button>
        <button type="button" className="danger-button" disabled={busy} onClick={() => void runConfirmedAction(page)}>
          {busy ? "Working…" : actionLabel(request)}
        </button>
      </div>
    </AppDialog>
  );
}

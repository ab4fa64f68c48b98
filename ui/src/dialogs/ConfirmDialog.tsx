import { isEditorSave, type ConfirmRequest, type EditorSave } from "../state/dialog_state";
import { usePage } from "../state/page_context";
import { ErrorBar } from "../widgets/ErrorBar";
import { AppDialog } from "./AppDialog";
import { cancelConfirmation, runConfirmedAction } from "./confirm_action";
import { SaveConflictFields, type OverStored } from "./SaveConflictFields";

const editorSaveLabels: Record<EditorSave["save"], string> = {
  promptOver: "Save my version",
  blockOver: "Save my version",
  promptAsNew: "Save as new prompt",
  blockAsNew: "Save as new block",
};

const overStored = (action: ConfirmRequest["action"]): OverStored | null =>
  isEditorSave(action) && (action.save === "promptOver" || action.save === "blockOver") ? action : null;

function actionLabel({ action }: ConfirmRequest): string {
  if (action === "quit") return "Discard and quit";
  if (isEditorSave(action)) return editorSaveLabels[action.save];
  return typeof action === "string" ? "Discard changes" : "Delete";
}

export function ConfirmDialog({ request, busy, error }: { request: ConfirmRequest; busy: boolean; error: string }) {
  const page = usePage();
  const cancel = () => cancelConfirmation(page);
  const over = overStored(request.action);
  return (
    <AppDialog title={request.title} busy={busy} onCancel={cancel} focusKey={request} wide={over !== null}>
      <p>{request.detail}</p>
      {over && <SaveConflictFields action={over} />}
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

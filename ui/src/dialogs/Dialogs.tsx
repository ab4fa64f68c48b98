import { usePageSlice } from "../state/page_slice";
import { ArrangeDialog } from "./ArrangeDialog";
import { ConfirmDialog } from "./ConfirmDialog";
import { NameDialog } from "./NameDialog";
import { PromptTypesDialog } from "./PromptTypesDialog";
import { shownDialog } from "./shown_dialog";
import { TagsDialog } from "./TagsDialog";

/** The one dialog of the page that is shown beside the updates dialog, if any. */
export function Dialogs() {
  const { busy, error, snapshot, dialog } = usePageSlice((s) => ({
    busy: s.busy,
    error: s.error,
    snapshot: s.snapshot,
    dialog: shownDialog(s),
  }));
  switch (dialog?.kind) {
    case "confirm":
      return <ConfirmDialog request={dialog.request} busy={busy} error={error} />;
    case "promptTypes":
      return <PromptTypesDialog promptTypes={snapshot!.promptTypes} form={dialog.form} busy={busy} error={error} />;
    case "name":
      return <NameDialog form={dialog.form} busy={busy} error={error} />;
    case "tags":
      return <TagsDialog tags={snapshot!.tags} busy={busy} error={error} />;
    case "arrange":
      return <ArrangeDialog preferences={snapshot!.preferences} busy={busy} error={error} />;
    default:
      return null;
  }
}

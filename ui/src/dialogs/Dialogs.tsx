import type { PageState } from "../state/page_state";
import { ArrangeDialog } from "./ArrangeDialog";
import { ConfirmDialog } from "./ConfirmDialog";
import { NameDialog } from "./NameDialog";
import { PromptTypesDialog } from "./PromptTypesDialog";
import { shownDialog } from "./shown_dialog";
import { TagsDialog } from "./TagsDialog";

/** The one dialog of the page that is shown beside the updates dialog, if any. */
export function Dialogs({ state }: { state: PageState }) {
  const { busy, error, snapshot } = state;
  switch (shownDialog(state)) {
    case "confirm":
      return <ConfirmDialog request={state.confirmRequest!} busy={busy} error={error} />;
    case "promptTypes":
      return <PromptTypesDialog promptTypes={snapshot!.promptTypes} form={state.promptTypeForm} busy={busy} error={error} />;
    case "name":
      return <NameDialog dialog={state.nameDialog!} busy={busy} error={error} />;
    case "tags":
      return <TagsDialog tags={snapshot!.tags} busy={busy} error={error} />;
    case "arrange":
      return <ArrangeDialog preferences={snapshot!.preferences} busy={busy} error={error} />;
    default:
      return null;
  }
}

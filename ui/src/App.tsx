import { useEffect, useState } from "react";
import { AppMenu } from "./chrome/AppMenu";
import { EmptyState } from "./chrome/EmptyState";
import { onSearchShortcut } from "./chrome/search_shortcut";
import { TitleBar } from "./chrome/TitleBar";
import { useWindowLayout } from "./chrome/use_window_layout";
import { openUpdatesDialog } from "./dialogs/dialog_actions";
import { Dialogs } from "./dialogs/Dialogs";
import { updatesDialogShown } from "./dialogs/shown_dialog";
import { ManageView } from "./manage/ManageView";
import { nativeCalls } from "./native/native_commands";
import { createPage, type Page } from "./state/page";
import { PageContext, usePage, usePageStateAroundEditor } from "./state/page_context";
import { UseView } from "./use/UseView";
import { anyDialogOpen, themeOf, viewOf } from "./state/page_state";
import type { UpdateFlowCalls } from "./update/update_flow";
import { UpdatesProvider } from "./update/updates_context";
import { UpdatesDialog } from "./update/UpdatesDialog";
import { shellUpdateCalls } from "./update/use_update_flow";
import { ErrorBar } from "./widgets/ErrorBar";
import { FeedbackToast } from "./widgets/FeedbackToast";

/** The page's root: owns the page's controller, which owns the whole page state, and the update
 *  flow. */
export function App({ page: given, updateCalls = shellUpdateCalls }: { page?: Page; updateCalls?: UpdateFlowCalls }) {
  const [page] = useState(() => given ?? createPage(nativeCalls));
  useEffect(() => page.start(), [page]);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => onSearchShortcut(page, event);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [page]);
  return (
    <PageContext.Provider value={page}>
      <UpdatesProvider calls={updateCalls}>
        <Panel />
      </UpdatesProvider>
    </PageContext.Provider>
  );
}

function Panel() {
  const page = usePage();
  // Typing in the prompt editor renders the editor alone.
  const state = usePageStateAroundEditor();
  useWindowLayout(state);
  const view = viewOf(state);
  return (
    <div className={`app mode-${view} theme-${themeOf(state)}`}>
      <TitleBar state={state} />
      <AppMenu state={state} />
      {state.snapshot ? (
        view === "use" ? (
          <UseView />
        ) : (
          <ManageView />
        )
      ) : (
        <EmptyState
          opening={state.busy || !state.firstLoadAnswered}
          onRetry={() => void page.loadLibrary()}
          onUpdate={() => openUpdatesDialog(page)}
        />
      )}
      {!anyDialogOpen(state) && <ErrorBar error={state.error} onDismiss={() => page.setError("")} />}
      {state.toast && <FeedbackToast key={state.toast.id} message={state.toast.message} />}
      {updatesDialogShown(state) && <UpdatesDialog state={state} />}
      <Dialogs state={state} />
    </div>
  );
}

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
import { PageContext, usePage } from "./state/page_context";
import { usePageSlice } from "./state/page_slice";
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
  const state = usePageSlice((s) => ({
    view: viewOf(s),
    theme: themeOf(s),
    library: s.snapshot !== null,
    opening: s.busy || !s.firstLoadAnswered,
    error: s.error,
    toast: s.toast,
    dialogOpen: anyDialogOpen(s),
    updatesDialog: updatesDialogShown(s),
  }));
  useWindowLayout();
  const { view, toast } = state;
  return (
    <div className={`app mode-${view} theme-${state.theme}`}>
      <TitleBar />
      <AppMenu />
      {state.library ? (
        view === "use" ? (
          <UseView />
        ) : (
          <ManageView />
        )
      ) : (
        <EmptyState
          opening={state.opening}
          onRetry={() => void page.loadLibrary()}
          onUpdate={() => openUpdatesDialog(page)}
        />
      )}
      {!state.dialogOpen && <ErrorBar error={state.error} onDismiss={() => page.setError("")} />}
      {toast && <FeedbackToast key={toast.id} message={toast.message} />}
      {state.updatesDialog && <UpdatesDialog />}
      <Dialogs />
    </div>
  );
}

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { listen } from "./bridge";
import { EmptyState } from "./EmptyState";
import { ErrorBar } from "./ErrorBar";
import { FeedbackToast } from "./FeedbackToast";
import { createLibrarySession } from "./library_session";
import { fetchRuntimeInfo, fetchSnapshot, quitApp, sendChange } from "./native_commands";
import {
  anyDialogOpen,
  hasUnsavedWork,
  initialPageState,
  themeOf,
  viewOf,
  type PageState,
} from "./page_state";
import { requestQuit as runQuitFlow, type QuitHost } from "./quit_flow";
import { startPage } from "./startup";
import { createToaster } from "./toast";

/** The page's root: owns the whole page state and the one way to the library. */
export function App() {
  const [state, setState] = useState<PageState>(initialPageState);
  // Read by callbacks that outlive a render (events, timers, answers), so they see the state
  // of the moment they run in, not the one they were made in.
  const stateRef = useRef(state);
  useLayoutEffect(() => {
    stateRef.current = state;
  });
  const alive = useRef(false);

  const [page] = useState(() => {
    const patch = (change: Partial<PageState>) => setState((s) => ({ ...s, ...change }));
    const setError = (error: string) => patch({ error });
    const session = createLibrarySession(
      {
        isAlive: () => alive.current,
        setBusy: (busy) => patch({ busy }),
        setError,
        setSnapshot: (snapshot) => patch({ snapshot }),
        clearSearchText: () => patch({ searchText: "" }),
      },
      { fetchSnapshot, sendChange },
    );
    const quitHost: QuitHost = {
      isBusy: session.isBusy,
      // Nothing in the page fetches or installs an update yet, so nothing holds quitting back.
      canQuit: () => true,
      hasUnsavedWork: () => hasUnsavedWork(stateRef.current),
      setError,
      setConfirmRequest: (confirmRequest) => patch({ confirmRequest }),
      quitApp,
    };
    const toaster = createToaster((change) => setState((s) => ({ ...s, toast: change(s.toast) })));
    return { patch, setError, session, quitHost, toaster };
  });
  const { patch, setError, session, quitHost, toaster } = page;

  useEffect(() => {
    alive.current = true;
    const stop = startPage(
      {
        isAlive: () => alive.current,
        setError,
        setRuntimeInfo: ({ testLibrary, macOS, updaterLogPath, appVersion }) =>
          patch({ testLibrary, macOS, updaterLogPath, appVersion }),
        loadLibrary: () => void session.loadLibrary(),
        requestQuit: () => runQuitFlow(quitHost),
        reloadAfterOutsideChange: session.reloadAfterOutsideChange,
      },
      { fetchRuntimeInfo, listen },
    );
    return () => {
      alive.current = false;
      stop();
      toaster.dispose();
    };
  }, [patch, setError, session, quitHost, toaster]);

  return (
    <div className={`app mode-${viewOf(state)} theme-${themeOf(state)}`}>
      {state.snapshot ? (
        <div className="workspace" />
      ) : (
        <EmptyState busy={state.busy} onRetry={() => void session.loadLibrary()} />
      )}
      {!anyDialogOpen(state) && <ErrorBar error={state.error} onDismiss={() => setError("")} />}
      {state.toast && <FeedbackToast key={state.toast.id} message={state.toast.message} />}
    </div>
  );
}

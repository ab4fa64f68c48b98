// The page's one controller: the store of its state, the one way to the library, the toast, the
// quit flow and the start-up. Views and dialogs get it through `usePage()` and call the
// operations of their own modules with it, so every handler reads the state of the moment it
// runs in.
import type { WindowOps } from "../chrome/window_layout";
import type { UnlistenFn } from "../native/bridge";
import { openedOver, type ConfirmRequest } from "./dialog_state";
import { createLibrarySession, type LibraryCalls, type Refused } from "./library_session";
import type { Block, Change, ChangeResult, Id, Prompt, RuntimeInfo, StoredChange } from "./library_types";
import { hasUnsavedWork, initialPageState, type PageState } from "./page_state";
import { createStore, type StateChange, type Store } from "./page_store";
import { quitNow, requestQuit, type QuitHost } from "./quit_flow";
import { keepUnchanged } from "./snapshot_reuse";
import { startPage } from "./startup";
import { followStoredVersions } from "./stored_versions";
import { createToaster } from "./toast";

export interface PageCalls extends LibraryCalls {
  fetchRuntimeInfo(): Promise<RuntimeInfo>;
  listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn>;
  quitApp(): Promise<void>;
  installAgentSkill(): Promise<string[]>;
  hideWindow(): Promise<void>;
  reportDragRegion(width: number, height: number): Promise<void>;
  /** The text that copying a draft would give, with these blocks and choices. */
  composeDraft(text: string, blocks: Block[], chosen: Id[]): Promise<string>;
  /** The panel window's geometry and the web view's zoom. */
  window: WindowOps;
}

/** Elements that operations of other parts of the page act on. */
export interface PageElements {
  search: HTMLInputElement | null;
  menu: HTMLElement | null;
  /** The prompt editor's text area, where Insert block puts its marker. */
  promptText: HTMLTextAreaElement | null;
}

export interface Page {
  readonly calls: PageCalls;
  readonly store: Store<PageState>;
  readonly elements: PageElements;
  /** Records one of the elements, from its ref callback. */
  setElement<K extends keyof PageElements>(name: K, element: PageElements[K]): void;
  get(): PageState;
  set(change: StateChange<PageState>): void;
  setError(text: string): void;
  isBusy(): boolean;
  /** The change gate: one library operation at a time; answers nothing when dropped or failed. */
  applyChange(change: Change): Promise<StoredChange | undefined>;
  /** The gate for an editor's save: a refusal with one of `refusals` is answered, not shown. */
  applyChangeOrRefusal(change: Change, refusals: readonly string[]): Promise<ChangeResult | Refused | undefined>;
  /** Copies the prompt's composed text and records the copy; takes the busy flag like a change. */
  copyPrompt(prompt: Pick<Prompt, "id" | "composed" | "createdAt">): Promise<void>;
  loadLibrary(): Promise<void>;
  showToast(message: string): void;
  clearToast(): void;
  /** Asks for a confirmation in front of the open dialogs. */
  confirm(request: ConfirmRequest): void;
  requestQuit(): void;
  quitNow(): Promise<void>;
  /** The update flow says here whether quitting is allowed now. */
  setQuitGuard(canQuit: () => boolean): void;
  /** Starts the page once it is shown; answers the function that stops it. */
  start(): () => void;
}

export function createPage(calls: PageCalls): Page {
  const store = createStore<PageState>(initialPageState);
  const elements: PageElements = { search: null, menu: null, promptText: null };
  let alive = false;
  let canQuit = () => true;
  const set = store.set;
  const setError = (error: string) => set({ error });
  const confirm = (request: ConfirmRequest) =>
    set((state) => ({ dialog: openedOver(state.dialog, { kind: "confirm", request }) }));
  const session = createLibrarySession(
    {
      isAlive: () => alive,
      setBusy: (busy) => set({ busy }),
      setError,
      setSnapshot: (next, outside) => {
        let notice: string | undefined;
        set((state) => {
          const snapshot = keepUnchanged(state.snapshot, next);
          const followed = followStoredVersions(state, snapshot, outside);
          notice = followed.notice;
          return { snapshot, ...followed.changes };
        });
        if (notice) toaster.show(notice);
      },
      clearSearchText: () => set({ searchText: "" }),
      showToast: (message) => toaster.show(message),
    },
    calls,
  );
  const toaster = createToaster((change) => set((s) => ({ toast: change(s.toast) })));
  const quitHost: QuitHost = {
    isBusy: session.isBusy,
    canQuit: () => canQuit(),
    hasUnsavedWork: () => hasUnsavedWork(store.get()),
    setError,
    confirm,
    quitApp: calls.quitApp,
  };
  const loadLibrary = async () => {
    await session.loadLibrary();
    if (alive) set({ firstLoadAnswered: true });
  };

  return {
    calls,
    store,
    elements,
    setElement(name, element) {
      elements[name] = element;
    },
    get: store.get,
    set,
    setError,
    isBusy: session.isBusy,
    applyChange: session.applyChange,
    applyChangeOrRefusal: session.applyChangeOrRefusal,
    copyPrompt: session.copyPrompt,
    loadLibrary,
    showToast: toaster.show,
    clearToast: () => {
      toaster.dispose();
      set({ toast: null });
    },
    confirm,
    requestQuit: () => requestQuit(quitHost),
    quitNow: () => quitNow(quitHost),
    setQuitGuard: (guard) => {
      canQuit = guard;
    },
    start() {
      alive = true;
      const stop = startPage(
        {
          isAlive: () => alive,
          setError,
          setRuntimeInfo: ({ testLibrary, macOS, updaterLogPath, appVersion }) =>
            set({ testLibrary, macOS, updaterLogPath, appVersion }),
          loadLibrary: () => void loadLibrary(),
          requestQuit: () => requestQuit(quitHost),
          reloadAfterOutsideChange: session.reloadAfterOutsideChange,
        },
        calls,
      );
      return () => {
        alive = false;
        stop();
        toaster.dispose();
      };
    },
  };
}

// What the page does once when it is first shown: ask the program what it is, load the
// library and subscribe to the native side's three events. The steps start one after the other
// without waiting for each other's answers.
import { failureText, type UnlistenFn } from "../native/bridge";
import type { RuntimeInfo } from "./library_types";

export interface StartupHost {
  isAlive(): boolean;
  setError(text: string): void;
  setRuntimeInfo(info: RuntimeInfo): void;
  loadLibrary(): void;
  requestQuit(): void;
  reloadAfterOutsideChange(): void;
}

export interface StartupCalls {
  fetchRuntimeInfo(): Promise<RuntimeInfo>;
  listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn>;
}

/** Starts the page; answers the function that removes its subscriptions when it goes away. */
export function startPage(host: StartupHost, calls: StartupCalls): () => void {
  const subscriptions: UnlistenFn[] = [];

  calls.fetchRuntimeInfo().then(
    (info) => {
      if (host.isAlive()) host.setRuntimeInfo(info);
    },
    (failure) => {
      if (host.isAlive()) host.setError(`Could not determine the library mode: ${failureText(failure)}`);
    },
  );

  host.loadLibrary();

  const subscribe = <T>(event: string, lead: string, handler: (payload: T) => void) => {
    calls.listen<T>(event, handler).then(
      (unlisten) => {
        if (host.isAlive()) subscriptions.push(unlisten);
        else unlisten();
      },
      (failure) => {
        if (host.isAlive()) host.setError(lead + failureText(failure));
      },
    );
  };
  subscribe("quit-requested", "Could not connect native controls: ", () => host.requestQuit());
  subscribe("shortcut-error", "Could not connect the global shortcut: ", (message: unknown) =>
    host.setError(failureText(message)),
  );
  subscribe("library-changed", "Could not watch the library for outside changes: ", () =>
    host.reloadAfterOutsideChange(),
  );

  return () => {
    for (const unlisten of subscriptions.splice(0)) unlisten();
  };
}

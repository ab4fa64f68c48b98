// The page's one way to the library: loads, the change gate and the reload after an outside
// change. One operation of the page runs at a time; the guard is a plain variable, set before
// any call is sent, so a second click in the same moment is dropped even before the displayed
// busy flag has disabled anything.
import { failureText } from "../native/bridge";
import type { Change, ChangeResult, LibrarySnapshot, Prompt, StoredChange } from "./library_types";

export interface LibraryHost {
  isAlive(): boolean;
  setBusy(busy: boolean): void;
  setError(text: string): void;
  /** `outside`: a load, which may bring what other programs changed, not a change's answer. */
  setSnapshot(snapshot: LibrarySnapshot, outside: boolean): void;
  clearSearchText(): void;
  showToast(message: string): void;
}

export interface LibraryCalls {
  fetchSnapshot(): Promise<LibrarySnapshot>;
  sendChange(change: Change): Promise<ChangeResult>;
  writeClipboardText(text: string): Promise<void>;
}

export const outsideReloadRetryMs = 250;

/** A change that the library refused with one of the texts its caller answers itself. */
export interface Refused {
  refused: string;
}

export interface LibrarySession {
  isBusy(): boolean;
  loadLibrary(): Promise<void>;
  applyChange(change: Change): Promise<StoredChange | undefined>;
  /** The change gate for a change whose refusal with one of `refusals` its caller answers: that
   *  refusal shows no error. */
  applyChangeOrRefusal(change: Change, refusals: readonly string[]): Promise<ChangeResult | Refused | undefined>;
  /** Copies the prompt's composed text and records the copy; dropped while busy, like a change. */
  copyPrompt(prompt: Pick<Prompt, "id" | "composed" | "createdAt">): Promise<void>;
  reloadAfterOutsideChange(): void;
}

export function createLibrarySession(host: LibraryHost, calls: LibraryCalls): LibrarySession {
  let busy = false;
  // The page's own completed changes; an outside-change reload that saw another count is stale.
  let changeCount = 0;
  // Never two loads of the library in flight: each reads the whole library, and at tens of
  // thousands of prompts one takes seconds. An outside change while a reload is asked for or
  // under way has one more run after it, on the library as it is then.
  let reloadAsked = false;
  let reloadAgain = false;
  let reloadInFlight: Promise<void> | null = null;
  // Set while the error shown is a reload's: the library went from its path, or cannot be read.
  let reloadFailed = false;

  const begin = (): boolean => {
    if (busy) return false;
    busy = true;
    host.setBusy(true);
    host.setError("");
    reloadFailed = false;
    return true;
  };
  const end = () => {
    busy = false;
    host.setBusy(false);
  };

  async function send(change: Change, refusals: readonly string[]): Promise<ChangeResult | Refused | undefined> {
    if (!begin()) return undefined;
    try {
      const result = await calls.sendChange(change);
      // A save that met a conflict changed nothing.
      if (result.library === null) return result;
      changeCount += 1;
      if (host.isAlive()) {
        host.setSnapshot(result.library, false);
        if (result.promptId != null) host.clearSearchText();
      }
      return result;
    } catch (failure) {
      const text = failureText(failure);
      if (refusals.includes(text)) return { refused: text };
      if (host.isAlive()) host.setError(`Changes were not saved: ${text}`);
      return undefined;
    } finally {
      end();
    }
  }

  return {
    isBusy: () => busy,

    async loadLibrary() {
      if (!begin()) return;
      try {
        // Busy from here, so no reload starts before this load has answered.
        if (reloadInFlight) await reloadInFlight;
        const snapshot = await calls.fetchSnapshot();
        if (host.isAlive()) host.setSnapshot(snapshot, true);
      } catch (failure) {
        if (host.isAlive()) host.setError(failureText(failure));
      } finally {
        end();
      }
    },

    async applyChange(change) {
      const result = await send(change, []);
      return result && "library" in result && result.library !== null ? result : undefined;
    },

    applyChangeOrRefusal: send,

    async copyPrompt(prompt) {
      if (!begin()) return;
      try {
        try {
          await calls.writeClipboardText(prompt.composed);
        } catch (failure) {
          if (host.isAlive()) host.setError(`Could not copy: ${failureText(failure)}`);
          return;
        }
        if (host.isAlive()) host.showToast("Copied to clipboard");
        try {
          // Already busy: the copy is recorded directly, not through the gate.
          const result = await calls.sendChange({ type: "recordCopy", id: prompt.id, createdAt: prompt.createdAt });
          changeCount += 1;
          if (host.isAlive() && result.library) host.setSnapshot(result.library, false);
        } catch (failure) {
          if (host.isAlive()) host.setError(`Copied, but recent-copy order could not be saved: ${failureText(failure)}`);
        }
      } finally {
        end();
      }
    },

    reloadAfterOutsideChange() {
      if (reloadAsked) {
        reloadAgain = true;
        return;
      }
      reloadAsked = true;
      const attempt = () => {
        if (!host.isAlive()) return;
        if (busy) {
          setTimeout(attempt, outsideReloadRetryMs);
          return;
        }
        // This load reads whatever was changed before it starts.
        reloadAgain = false;
        const seen = changeCount;
        const current = () => host.isAlive() && changeCount === seen;
        const reloaded = calls.fetchSnapshot().then(
          (snapshot) => {
            if (!current()) return;
            host.setSnapshot(snapshot, true);
            if (reloadFailed) host.setError("");
            reloadFailed = false;
          },
          (failure) => {
            // The page keeps what it shows, says why it is no longer the library (the file is
            // gone from its path), and the next outside change tries again.
            if (!current()) return;
            host.setError(failureText(failure));
            reloadFailed = true;
          },
        );
        const settled = (reloadInFlight = reloaded.then(
          () => undefined,
          () => undefined,
        ));
        void settled.then(() => {
          reloadInFlight = null;
          if (reloadAgain) attempt();
          else reloadAsked = false;
        });
      };
      attempt();
    },
  };
}

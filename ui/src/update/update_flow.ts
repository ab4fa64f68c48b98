// The update flow: once per run the installed copy asks the shell's updater whether a newer
// release is offered; installUpdate downloads and verifies it, refuses to install over unsaved
// work or a running library operation, installs it and lets the program start again. Every step
// goes into the updater diagnostics log. The flow keeps its own values; what the page shows is
// the UpdateState it hands to `setState`.
import { failureText } from "../native/bridge";
import type { Update, Updater } from "./updater";

export type UpdatePhase = "idle" | "available" | "downloading" | "installing" | "installed";

export interface Release {
  version: string;
  notes: string;
}

export interface UpdateState {
  phase: UpdatePhase;
  release: Release | null;
  /** The flow's own message for the dialog; empty when there is none. */
  error: string;
  downloaded: number;
  total: number | null;
}

export const initialUpdateState: UpdateState = {
  phase: "idle",
  release: null,
  error: "",
  downloaded: 0,
  total: null,
};

export const checkTimeoutMs = 15_000;
export const downloadTimeoutMs = 120_000;
export const heartbeatMs = 5_000;

type UpdateOperation = "downloading" | "installing" | null;

/** Why an update may not be installed now, or null. */
export function updateBlocker(busy: boolean, unsavedWork: boolean): string | null {
  if (busy) return "Wait for the current operation to finish before updating.";
  if (unsavedWork) return "Save or discard your work before installing. Close this dialog to return to it.";
  return null;
}

export interface UpdateFlowHost {
  isMacOS(): boolean;
  updateBlocker(): string | null;
  setState(change: (state: UpdateState) => UpdateState): void;
}

export interface UpdateFlowCalls {
  updater: Updater;
  trace(event: string, detail?: string): Promise<void>;
  restartApp(): Promise<void>;
}

export interface UpdateFlow {
  /** Runs the check when the flow is enabled for the first time; later calls do nothing. */
  enable(): void;
  installUpdate(): Promise<void>;
  canQuit(): boolean;
  /** The page goes away: the held update is released and nothing more is shown. */
  dispose(): void;
}

export function isInstalling(state: UpdateState): boolean {
  return state.phase === "downloading" || state.phase === "installing";
}

export function createUpdateFlow(host: UpdateFlowHost, calls: UpdateFlowCalls): UpdateFlow {
  const { updater, trace } = calls;
  let held: Update | null = null;
  let downloadedThisRun = false;
  let attemptRunning = false;
  let updateOperation: UpdateOperation = null;
  let checkedThisRun = false;
  let disposed = false;

  const set = (change: Partial<UpdateState> | ((state: UpdateState) => Partial<UpdateState>)) => {
    if (disposed) return;
    host.setState((state) => ({ ...state, ...(typeof change === "function" ? change(state) : change) }));
  };

  async function check() {
    await trace("check.started", `timeoutMs=${checkTimeoutMs}`);
    try {
      const update = await updater.check(checkTimeoutMs);
      if (update) {
        held = update;
        set({ phase: "available", release: { version: update.version, notes: update.body ?? "" }, error: "", downloaded: 0 });
        await trace("check.available", `current=${update.currentVersion} available=${update.version}`);
      } else {
        await trace("check.current");
      }
    } catch (failure) {
      await trace("check.failed", failureText(failure));
    }
  }

  async function installUpdate() {
    const update = held;
    if (!update || attemptRunning) return;
    const blocker = host.updateBlocker();
    if (blocker) {
      await trace("install.blocked", blocker);
      set({ error: blocker });
      return;
    }
    attemptRunning = true;
    updateOperation = "downloading";
    let tracePhase = "downloading";
    let bytes = 0;
    let total: number | null = null;
    const heartbeat = setInterval(() => {
      void trace("update.heartbeat", `phase=${tracePhase} downloaded=${bytes} total=${total ?? "unknown"}`);
    }, heartbeatMs);
    const version = update.version;
    try {
      await trace("update.requested", `version=${version} cached=${downloadedThisRun}`);
      if (!downloadedThisRun) {
        set({ phase: "downloading", error: "", downloaded: 0, total: null });
        await trace("download.started", `version=${version} timeoutMs=${downloadTimeoutMs}`);
        await updater.download(
          update,
          (report) => {
            switch (report.event) {
              case "Started":
                total = report.data.contentLength;
                void trace("download.response", `total=${total ?? "unknown"}`);
                set({ total });
                break;
              case "Progress": {
                const piece = report.data.chunkLength;
                bytes += piece;
                set((state) => ({ downloaded: state.downloaded + piece }));
                break;
              }
              case "Finished":
                tracePhase = "verifying";
                void trace("download.finished", `downloaded=${bytes}; signature verification starting`);
                break;
            }
          },
          downloadTimeoutMs,
        );
        downloadedThisRun = true;
        await trace("verification.completed", `downloaded=${bytes}`);
      }

      const after = host.updateBlocker();
      if (after) {
        await trace("install.blockedAfterDownload", after);
        set({ phase: "available", error: after });
        return;
      }

      updateOperation = "installing";
      tracePhase = "installing";
      set({ phase: "installing", error: "" });
      await trace("install.started", `version=${version}`);
      // Where the new program starts, this program ends during the call and nothing below runs.
      await updater.install(update);
      await trace("install.completed", `version=${version}`);
      if (host.isMacOS()) {
        tracePhase = "restarting";
        await trace("restart.starting", `version=${version}`);
        try {
          await calls.restartApp();
        } catch (failure) {
          const restartFailure = failureText(failure);
          await trace("restart.failed", restartFailure);
          set({
            phase: "installed",
            error: `Update installed, but could not restart: ${restartFailure}. Quit and reopen the app to use it.`,
          });
        }
      }
    } catch (failure) {
      const text = failureText(failure);
      await trace("update.failed", `phase=${tracePhase} error=${text}`);
      set({ phase: "available", error: `Update was not installed: ${text}` });
    } finally {
      clearInterval(heartbeat);
      attemptRunning = false;
      updateOperation = null;
    }
  }

  return {
    enable() {
      if (checkedThisRun) return;
      checkedThisRun = true;
      void check();
    },
    installUpdate,
    canQuit: () => updateOperation === null || (host.isMacOS() && updateOperation === "downloading"),
    dispose() {
      disposed = true;
      if (held) updater.release(held).catch(() => undefined);
      held = null;
    },
  };
}

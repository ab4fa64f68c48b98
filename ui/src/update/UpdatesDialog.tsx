import { AppDialog } from "../dialogs/AppDialog";
import { closeDialog } from "../dialogs/dialog_actions";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { ErrorBar } from "../widgets/ErrorBar";
import { useUpdates } from "./updates_context";

/** The host of the update feed, taken from the shell's packaged configuration when the page is built. */
export const updateServerHost = new URL(__UPDATE_FEED__).hostname;

/** The release the check found, its download and installation. */
export function UpdatesDialog() {
  const page = usePage();
  const state = usePageSlice((s) => ({
    appVersion: s.appVersion,
    error: s.error,
    updaterLogPath: s.updaterLogPath,
    macOS: s.macOS,
    busy: s.busy,
  }));
  const updates = useUpdates();
  const { phase, release, error, downloaded, total } = updates.state;
  const installing = updates.installing;
  const close = () => closeDialog(page, "updates");
  return (
    <AppDialog title="Updates" busy={installing} onCancel={() => closeDialog(page, "updates", true)}>
      <p>Installed version: v{state.appVersion}</p>
      {release && (
        <>
          <h3 className="update-version">Version {release.version}</h3>
          <div className="update-notes">{release.notes || "No release notes were provided."}</div>
        </>
      )}
      {phase === "downloading" && (
        <div className="update-progress" role="status">
          <span>Downloading and verifying update…</span>
          {total ? <progress max={total} value={Math.min(downloaded, total)} /> : <progress />}
        </div>
      )}
      {phase === "installed" && <p role="status">Update installed. Quit and reopen the app to use it.</p>}
      {phase === "installing" && (
        <p role="status">Starting installer. The app will close and restart after installation.</p>
      )}
      {error && (
        <p className="error-message" role="alert">
          {error}
        </p>
      )}
      <ErrorBar error={state.error} onDismiss={() => page.setError("")} />
      <p className="update-hint">
        Checks contact {updateServerHost}. Your prompts are never sent. Installation closes and restarts the app.
      </p>
      {state.updaterLogPath && <p className="update-hint">Local diagnostic log: {state.updaterLogPath}</p>}
      <div className="dialog-actions">
        <button type="button" className="text-button" disabled={installing} onClick={close}>
          Close
        </button>
        {state.macOS === true && (phase === "downloading" || phase === "installed") && (
          <button type="button" className="text-button" onClick={() => page.requestQuit()}>
            Quit app
          </button>
        )}
        {release && (
          <button
            type="button"
            className="solid-button"
            disabled={installing || phase === "installed" || state.busy}
            onClick={updates.install}
          >
            Download and install
          </button>
        )}
      </div>
    </AppDialog>
  );
}

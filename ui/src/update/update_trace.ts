// Writes one step of the update flow into the updater diagnostics log.
import { failureText, invoke } from "../native/bridge";

/** Calls `updater_trace`; never fails towards its caller: a failure only goes to the console. */
export async function traceUpdate(event: string, detail?: string): Promise<void> {
  try {
    await invoke("updater_trace", { event, detail: detail ?? null });
  } catch (failure) {
    console.error("Could not write updater diagnostics:", failureText(failure));
  }
}

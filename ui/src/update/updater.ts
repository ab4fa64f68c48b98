// The shell's updater service as the page calls it. A check that finds a release answers the
// update record, held by the shell under its "rid" until it is released; the download reports
// its progress as events of a name of the page's choosing.
import { invoke, listen } from "../native/bridge";

export interface Update {
  rid: number;
  version: string;
  currentVersion: string;
  body: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface Updater {
  check(timeoutMs: number): Promise<Update | null>;
  download(update: Update, onEvent: (event: DownloadEvent) => void, timeoutMs: number): Promise<void>;
  /**
   * Starts the new version and, once it has come up in this program's place, ends the program:
   * then it never answers. Fails, with the program left as it was, when the new version cannot
   * run here or does not come up.
   */
  install(update: Update): Promise<void>;
  release(update: Update): Promise<void>;
}

let downloads = 0;

export const shellUpdater: Updater = {
  check: (timeoutMs) => invoke("shell:updater.check", { timeout: timeoutMs }),
  async download(update, onEvent, timeoutMs) {
    downloads += 1;
    const event = `updater-download-${downloads}`;
    const unlisten = await listen(event, onEvent);
    try {
      await invoke("shell:updater.download", { rid: update.rid, timeout: timeoutMs, event });
    } finally {
      unlisten();
    }
  },
  install: (update) => invoke("shell:updater.install", { rid: update.rid }),
  release: (update) => invoke("shell:resources.close", { rid: update.rid }),
};

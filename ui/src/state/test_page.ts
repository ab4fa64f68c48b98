// A page controller over fake native calls, for the page's tests.
import { vi } from "vitest";
import type { Change, ChangeResult, LibrarySnapshot } from "./library_types";
import { createPage, type PageCalls } from "./page";
import type { PageState } from "./page_state";

/** A page showing the state, started (unless App is to start it) and settled; its loads answer
 *  with the state's library. */
export async function testPage(state: Partial<PageState> = {}, calls: Partial<PageCalls> = {}, start = true) {
  const sent: Change[] = [];
  const page = createPage({
    fetchSnapshot: vi.fn(async (): Promise<LibrarySnapshot> => page.get().snapshot ?? new Promise(() => undefined)),
    sendChange: vi.fn(async (change: Change): Promise<ChangeResult> => {
      sent.push(change);
      return { library: page.get().snapshot!, promptId: null, conflict: null };
    }),
    writeClipboardText: vi.fn(async () => undefined),
    fetchRuntimeInfo: vi.fn(() => new Promise<never>(() => undefined)),
    listen: vi.fn(async () => () => undefined),
    quitApp: vi.fn(async () => undefined),
    installAgentSkill: vi.fn(async () => []),
    hideWindow: vi.fn(async () => undefined),
    reportDragRegion: vi.fn(async () => undefined),
    composeDraft: vi.fn(() => new Promise<never>(() => undefined)),
    window: {
      innerSize: async () => ({ width: 420, height: 800 }),
      outerSize: async () => ({ width: 420, height: 800 }),
      outerPosition: async () => ({ x: 0, y: 0 }),
      scaleFactor: async () => 1,
      currentMonitor: async () => null,
      setMinSize: async () => undefined,
      setSize: async () => undefined,
      setPosition: async () => undefined,
      setZoom: async () => undefined,
    },
    ...calls,
  });
  page.set(state);
  if (start) {
    page.start();
    await settle();
  }
  return { page, sent };
}

export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

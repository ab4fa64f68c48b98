// Small library snapshots for the page's tests.
import type { Change, ChangeResult, Id, LibrarySnapshot, Preferences, Prompt } from "./library_types";
import { createPage, type PageCalls } from "./page";

const preferences: Preferences = {
  bankId: null,
  promptTypeIds: [],
  theme: "light",
  interfaceScale: 100,
  viewMode: "use",
  groupBy: null,
  orderBy: "date",
  showVariations: false,
  collapsedGroups: [],
  expandedPromptIds: [],
};

/** A library with one bank per name; `marker` tells snapshots apart. */
export function snapshot(marker: string, bankNames: string[] = [], overrides: Partial<Preferences> = {}): LibrarySnapshot {
  return {
    promptTypes: [],
    banks: bankNames.map((name, i) => ({ id: i + 1, name, promptCount: 0 })),
    tags: [{ id: 1, name: marker, promptCount: 0 }],
    prompts: [],
    sharedBlocks: [],
    preferences: { ...preferences, ...overrides },
  };
}

export const changeResult = (marker: string, promptId: number | null = null): ChangeResult => ({
  library: snapshot(marker),
  promptId,
});

/** A promise whose settling the test decides. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A prompt of bank 1 with the given fields. */
export function prompt(id: Id, fields: Partial<Prompt> = {}): Prompt {
  return {
    id,
    bankId: 1,
    name: `Prompt ${id}`,
    text: `Text ${id}`,
    blocks: [],
    usedBlockIds: [],
    chosenOptionIds: [],
    composed: `Text ${id}`,
    tagIds: [],
    promptTypeId: null,
    flagged: false,
    copyCount: 0,
    createdAt: "2026-01-01T00:00:00Z",
    updatedAt: "2026-01-01T00:00:00Z",
    ...fields,
  };
}

/** A started page showing the library; each change is answered by `answer` (by default with the
 *  same library) and kept in `sent`. */
export async function testPage(
  library: LibrarySnapshot,
  answer: (change: Change) => ChangeResult | Promise<ChangeResult> = () => ({ library, promptId: null }),
) {
  const sent: Change[] = [];
  const calls: PageCalls = {
    fetchSnapshot: async () => library,
    sendChange: async (change) => {
      sent.push(change);
      return answer(change);
    },
    fetchRuntimeInfo: () => new Promise(() => undefined),
    listen: () => new Promise(() => undefined),
    quitApp: async () => undefined,
    installAgentSkill: async () => [],
    hideWindow: async () => undefined,
    reportDragRegion: async () => undefined,
  };
  const page = createPage(calls);
  page.start();
  while (page.isBusy()) await new Promise((resolve) => setTimeout(resolve, 0));
  return { page, sent };
}

// Small library snapshots for the page's tests.
import { openedOver, type Dialog, type DialogContent } from "./dialog_state";
import type { ChangeResult, Id, LibrarySnapshot, Preferences, Prompt } from "./library_types";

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
  conflict: null,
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

/** The dialogs opened one over the other, the last in front. */
export const opened = (...dialogs: DialogContent[]): Dialog | null => dialogs.reduce<Dialog | null>(openedOver, null);

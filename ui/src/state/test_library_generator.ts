// Generated libraries, their changes and their answers read in pieces, for the tests of what
// the page makes of the library's answers.
import type { RecordMemory } from "../native/answer_records";
import { recordReader } from "../native/answer_records";
import type { Bank, Block, BlockMode, BlockOption, LibrarySnapshot, Prompt, SharedBlock } from "./library_types";

// A small seeded generator, so that a failing case can be run again.
export function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (bound: number) => Math.floor(next() * bound);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)];
  return { next, int, pick };
}
export type Random = ReturnType<typeof random>;

// Texts with what a scanner of JSON can trip over: quotes, backslashes, braces and brackets in
// strings, escapes, characters of two, three and four bytes, and a byte order mark.
const pieces = ["word", " ", '"', "\\", "{", "}", "[", "]", ",", ":", "\n", "\t", "Ä", "ß", "€", "✓", "😀", "\u0001", "\ufeff", "{{tone}}"];
const text = (r: Random, length = 1 + r.int(40)) => Array.from({ length }, () => r.pick(pieces)).join("");

let nextId = 1;
const option = (r: Random): BlockOption => ({ id: nextId++, name: text(r, r.int(3)), text: text(r), flagged: r.next() < 0.2 });
const modes: BlockMode[] = ["one", "many", "fixed"];
const block = (r: Random) => ({
  id: nextId++,
  key: text(r, 1 + r.int(3)),
  mode: r.pick(modes),
  options: Array.from({ length: r.int(4) }, () => option(r)),
});
const prompt = (r: Random): Prompt => ({
  id: nextId++,
  bankId: 1 + r.int(3),
  name: text(r, r.int(4)),
  text: text(r, 1 + r.int(80)),
  blocks: Array.from({ length: r.int(3) }, (): Block => ({ ...block(r), shared: false })),
  usedBlockIds: Array.from({ length: r.int(3) }, () => r.int(100)),
  chosenOptionIds: Array.from({ length: r.int(3) }, () => r.int(100)),
  composed: text(r, r.int(80)),
  tagIds: Array.from({ length: r.int(3) }, () => r.int(20)),
  promptTypeId: r.next() < 0.3 ? null : r.int(10),
  flagged: r.next() < 0.2,
  copyCount: r.int(1000),
  createdAt: "2024-06-01T10:00:00.000Z",
  updatedAt: `2024-06-0${1 + r.int(9)}T10:00:00.000Z`,
});
const named = (r: Random): Bank => ({ id: nextId++, name: text(r, 1 + r.int(3)), promptCount: r.int(50) });

/** A library of up to 30 prompts, its texts full of what a reader of JSON can trip over. */
export function generatedLibrary(r: Random): LibrarySnapshot {
  return {
    promptTypes: Array.from({ length: r.int(4) }, () => ({ id: nextId++, name: text(r, 2), icon: "code-2" })),
    banks: Array.from({ length: 1 + r.int(3) }, () => named(r)),
    tags: Array.from({ length: r.int(5) }, () => named(r)),
    prompts: Array.from({ length: r.int(30) }, () => prompt(r)),
    sharedBlocks: Array.from({ length: r.int(4) }, (): SharedBlock => ({
      ...block(r),
      shared: true,
      usedBy: Array.from({ length: r.int(4) }, () => ({ promptId: r.int(100), label: text(r, 2) })),
    })),
    preferences: {
      bankId: r.next() < 0.5 ? null : 1,
      promptTypeIds: Array.from({ length: r.int(3) }, () => r.int(10)),
      theme: "dark",
      interfaceScale: 100,
      viewMode: "use",
      groupBy: null,
      orderBy: "date",
      showVariations: true,
      collapsedGroups: Array.from({ length: r.int(3) }, () => text(r, 2)),
      expandedPromptIds: Array.from({ length: r.int(3) }, () => r.int(100)),
    },
  };
}

/** The library after an outside program's changes: records added, removed, changed and moved. */
export function changedLibrary(r: Random, before: LibrarySnapshot): LibrarySnapshot {
  const after = structuredClone(before);
  for (let n = r.int(4); n >= 0; n--) {
    const prompts = after.prompts;
    const kind = r.int(6);
    if (kind === 0) prompts.splice(r.int(prompts.length + 1), 0, prompt(r));
    else if (kind === 1 && prompts.length > 0) prompts.splice(r.int(prompts.length), 1);
    else if (kind === 2 && prompts.length > 0) prompts[r.int(prompts.length)].text = text(r);
    else if (kind === 3 && prompts.length > 1) prompts.unshift(...prompts.splice(r.int(prompts.length), 1));
    else if (kind === 4 && after.sharedBlocks.length > 0) {
      after.sharedBlocks[r.int(after.sharedBlocks.length)].usedBy.push({ promptId: 1, label: text(r, 2) });
    } else after.banks[r.int(after.banks.length)].promptCount += 1;
  }
  return after;
}

/** Reads the text's UTF-8 bytes in pieces cut at random, characters of several bytes split too. */
export function readInPieces<T>(r: Random, memory: RecordMemory, json: string): T {
  const bytes = new TextEncoder().encode(json);
  const reader = recordReader<T>(memory);
  for (let at = 0; at < bytes.length; ) {
    const size = r.pick([1, 2, 3, 7, 64, 3584, 100_000]);
    reader.read(bytes.slice(at, at + size));
    at += size;
  }
  return reader.finish();
}

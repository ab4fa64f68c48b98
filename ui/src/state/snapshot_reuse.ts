// Every answer brings the whole library as new objects. Records that did not change keep the
// objects of the snapshot before, so the rows showing them are skipped when the page renders and
// what was prepared for them (search texts) stays valid.
import type { LibrarySnapshot } from "./library_types";

/** Equality of two values read from JSON. */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameJson(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let keys = 0;
  for (const key in left) {
    if (!(key in right) || !sameJson(left[key], right[key])) return false;
    keys++;
  }
  return Object.keys(right).length === keys;
}

/** The list's unchanged entries (by id) as the objects of the list before; the list before
 *  itself when nothing changed. */
function keepRecords<T extends { id: number }>(before: readonly T[], after: T[]): T[] {
  const old = new Map(before.map((record) => [record.id, record]));
  let unchanged = before.length === after.length;
  const kept = after.map((record, i) => {
    const previous = old.get(record.id);
    const same = previous !== undefined && sameJson(previous, record) ? previous : record;
    if (same !== before[i]) unchanged = false;
    return same;
  });
  return unchanged ? (before as T[]) : kept;
}

function keepValue<T>(before: T, after: T): T {
  return sameJson(before, after) ? before : after;
}

export function keepUnchanged(previous: LibrarySnapshot | null, next: LibrarySnapshot): LibrarySnapshot {
  if (!previous) return next;
  const kept: LibrarySnapshot = {
    ...next,
    promptTypes: keepValue(previous.promptTypes, next.promptTypes),
    banks: keepValue(previous.banks, next.banks),
    tags: keepValue(previous.tags, next.tags),
    prompts: keepRecords(previous.prompts, next.prompts),
    sharedBlocks: keepValue(previous.sharedBlocks, next.sharedBlocks),
    preferences: keepValue(previous.preferences, next.preferences),
  };
  const same = (Object.keys(kept) as (keyof LibrarySnapshot)[]).every((key) => kept[key] === previous[key]) &&
    Object.keys(previous).length === Object.keys(kept).length;
  return same ? previous : kept;
}

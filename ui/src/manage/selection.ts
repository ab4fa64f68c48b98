// The ticks of the Manage list: which ticked prompts the bulk actions act on, and what the
// select-all controls offer.
import type { Id, LibrarySnapshot, Prompt, Tag } from "../state/library_types";

/** The ticked prompts the list shows, in list order; ticks on hidden prompts count for nothing. */
export const checkedVisibleIds = (visible: readonly Prompt[], checked: ReadonlySet<Id>): Id[] =>
  visible.filter((prompt) => checked.has(prompt.id)).map((prompt) => prompt.id);

/** The library's tags, in its order, that a ticked visible prompt carries. */
export function checkedTags(snapshot: LibrarySnapshot, visible: readonly Prompt[], checked: ReadonlySet<Id>): Tag[] {
  const carried = new Set(visible.filter((prompt) => checked.has(prompt.id)).flatMap((prompt) => prompt.tagIds));
  return snapshot.tags.filter((tag) => carried.has(tag.id));
}

export interface SelectAllBox {
  checked: boolean;
  disabled: boolean;
}

/** The "Select all" box: ticked when every visible prompt is; off while the page works, while
 *  the open prompt has unsaved changes, or when nothing is listed. */
export function selectAllBox(visible: readonly Prompt[], checked: ReadonlySet<Id>, busy: boolean, locked: boolean): SelectAllBox {
  const all = visible.length > 0 && visible.every((prompt) => checked.has(prompt.id));
  return { checked: all, disabled: busy || locked || visible.length === 0 };
}

// The ticks of the Manage list: which ticked prompts the bulk actions act on, and what the
// select-all controls offer.
import type { LibrarySnapshot, Prompt, Tag } from "../state/library_types";
import { isTicked, type Ticks } from "../state/ticks";

/** The ticked prompts the list shows, in list order; ticks on hidden prompts count for nothing. */
export const checkedVisible = (visible: readonly Prompt[], checked: Ticks): Prompt[] =>
  visible.filter((prompt) => isTicked(checked, prompt));

/** The library's tags, in its order, that a ticked visible prompt carries. */
export function checkedTags(snapshot: LibrarySnapshot, checkedPrompts: readonly Prompt[]): Tag[] {
  const carried = new Set(checkedPrompts.flatMap((prompt) => prompt.tagIds));
  return snapshot.tags.filter((tag) => carried.has(tag.id));
}

export interface SelectAllBox {
  checked: boolean;
  disabled: boolean;
}

/** The "Select all" box: ticked when every visible prompt is; off while the page works, while
 *  the open prompt has unsaved changes, or when nothing is listed. */
export function selectAllBox(visible: readonly Prompt[], checked: Ticks, busy: boolean, locked: boolean): SelectAllBox {
  const all = visible.length > 0 && visible.every((prompt) => isTicked(checked, prompt));
  return { checked: all, disabled: busy || locked || visible.length === 0 };
}

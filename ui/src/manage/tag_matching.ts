// Finding and naming tags in the bulk Tag popover, with the locale's lower-casing.
import type { Tag } from "../state/library_types";
import { trimWhiteSpace } from "../text";

const lower = (text: string) => text.toLocaleLowerCase();

/** The tags whose name holds the typed text; every tag while it is blank. */
export function matchingTags(tags: readonly Tag[], typed: string): Tag[] {
  const query = lower(trimWhiteSpace(typed));
  return query ? tags.filter((tag) => lower(tag.name).includes(query)) : [...tags];
}

/** The name a create entry offers: the trimmed text, unless blank or a listed tag's name. */
export function newTagName(tags: readonly Tag[], typed: string): string | null {
  const name = trimWhiteSpace(typed);
  return name && !tags.some((tag) => lower(tag.name) === lower(name)) ? name : null;
}

/** The name to add for the typed text: a listed tag's own spelling when it names one in any
 *  letter case, since the library would make "ÉTÉ" a second tag beside "été". */
export function tagNameToAdd(tags: readonly Tag[], typed: string): string {
  const name = trimWhiteSpace(typed);
  return tags.find((tag) => lower(tag.name) === lower(name))?.name ?? name;
}

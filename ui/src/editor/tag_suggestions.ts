// The tag field's list: library tags that hold the typed text, those that start with it first,
// and an entry that creates the typed name when nothing is called that yet. Names compare with
// the locale's lower-casing, as the bulk Tag action finds them.
import { matchingTags, newTagName, tagNameToAdd } from "../manage/tag_matching";
import type { Tag } from "../state/library_types";
import { trimWhiteSpace } from "../text";

export interface TagEntry {
  name: string;
  /** Adding it creates a tag. */
  create: boolean;
}

const lower = (text: string): string => text.toLocaleLowerCase();

const maxSuggestions = 8;

export function tagEntries(typed: string, value: readonly string[], libraryTags: readonly Tag[]): TagEntry[] {
  const query = lower(trimWhiteSpace(typed));
  const chosen = new Set(value.map(lower));
  const candidates = matchingTags(libraryTags, typed).filter((tag) => !chosen.has(lower(tag.name)));
  const starts = (tag: Tag) => lower(tag.name).startsWith(query);
  const entries = [...candidates.filter(starts), ...candidates.filter((tag) => !starts(tag))]
    .slice(0, maxSuggestions)
    .map((tag) => ({ name: tag.name, create: false }));
  const created = newTagName(libraryTags, typed);
  if (created !== null && !chosen.has(lower(created))) entries.push({ name: created, create: true });
  return entries;
}

/** The tag names with the typed text added: in the library's spelling when a library tag is
 *  called that, and not a second time. Unchanged for a blank text. */
export function withTagAdded(value: readonly string[], typed: string, libraryTags: readonly Tag[]): readonly string[] {
  const name = tagNameToAdd(libraryTags, typed);
  if (name === "" || value.some((tag) => lower(tag) === lower(name))) return value;
  return [...value, name];
}

// The tag field's list: library tags that hold the typed text, those that start with it first,
// and an entry that creates the typed name when nothing is called that yet. Names compare with
// the locale's lower-casing, as the library's tags are found.
import { trimWhiteSpace } from "../text";

export interface TagEntry {
  name: string;
  /** Adding it creates a tag. */
  create: boolean;
}

const lower = (text: string): string => text.toLocaleLowerCase();

const maxSuggestions = 8;

export function tagEntries(typed: string, value: readonly string[], libraryTags: readonly string[]): TagEntry[] {
  const query = lower(trimWhiteSpace(typed));
  const chosen = new Set(value.map(lower));
  const candidates = libraryTags.filter((name) => !chosen.has(lower(name)) && lower(name).includes(query));
  const ordered = [
    ...candidates.filter((name) => lower(name).startsWith(query)),
    ...candidates.filter((name) => !lower(name).startsWith(query)),
  ].slice(0, maxSuggestions);
  const entries = ordered.map((name) => ({ name, create: false }));
  const known = (name: string) => lower(name) === query;
  if (query !== "" && !libraryTags.some(known) && !value.some(known)) {
    entries.push({ name: trimWhiteSpace(typed), create: true });
  }
  return entries;
}

/** The tag names with the typed text added: in the library's spelling when a library tag is
 *  called that, and not a second time. Unchanged for a blank text. */
export function withTagAdded(value: readonly string[], typed: string, libraryTags: readonly string[]): readonly string[] {
  const name = trimWhiteSpace(typed);
  if (name === "") return value;
  const spelled = libraryTags.find((tag) => lower(tag) === lower(name)) ?? name;
  return value.some((tag) => lower(tag) === lower(spelled)) ? value : [...value, spelled];
}

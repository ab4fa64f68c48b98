// The search of both views: the trimmed, lower-cased search text as part of a prompt's name, its
// composed text, its own blocks' option names and texts, or its tag names.
import type { LibrarySnapshot, Prompt } from "../state/library_types";
import { trimWhiteSpace } from "../text";

const lower = (text: string) => text.toLocaleLowerCase();

// A prompt's searchable texts, lower-cased once per prompt record: a snapshot replaces every
// record, so an entry lives exactly as long as the prompt it describes.
const prepared = new WeakMap<Prompt, { own: string[]; tagIds: number[] }>();

function ownTexts(prompt: Prompt): { own: string[]; tagIds: number[] } {
  let entry = prepared.get(prompt);
  if (!entry) {
    const own = [lower(prompt.name), lower(prompt.composed)];
    for (const block of prompt.blocks) for (const option of block.options) own.push(lower(option.name), lower(option.text));
    entry = { own, tagIds: prompt.tagIds };
    prepared.set(prompt, entry);
  }
  return entry;
}

/** The snapshot's prompts that match the search text, in the snapshot's order. */
export function visiblePrompts(snapshot: LibrarySnapshot, searchText: string): Prompt[] {
  const query = lower(trimWhiteSpace(searchText));
  if (!query) return snapshot.prompts;
  const tagNames = new Map(snapshot.tags.map((tag) => [tag.id, lower(tag.name)]));
  return snapshot.prompts.filter((prompt) => {
    const { own, tagIds } = ownTexts(prompt);
    return own.some((text) => text.includes(query)) || tagIds.some((id) => tagNames.get(id)?.includes(query));
  });
}

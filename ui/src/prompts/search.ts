// The search of both views: the trimmed, lower-cased search text as part of a prompt's name, its
// composed text, its own blocks' option names and texts, or its tag names.
import type { LibrarySnapshot, Prompt, Tag } from "../state/library_types";
import { localeLowerCase as lower, trimWhiteSpace } from "../text";

// Lower-cased once per record: a snapshot brings new records only for what changed, so an entry
// lives exactly as long as the prompt (or tag list) it describes, and typing lower-cases nothing
// but the search text.
const promptTexts = new WeakMap<Prompt, string[]>();
const tagNameLists = new WeakMap<readonly Tag[], Map<number, string>>();

function ownTexts(prompt: Prompt): string[] {
  let texts = promptTexts.get(prompt);
  if (!texts) {
    texts = [lower(prompt.name), lower(prompt.composed)];
    for (const block of prompt.blocks) for (const option of block.options) texts.push(lower(option.name), lower(option.text));
    promptTexts.set(prompt, texts);
  }
  return texts;
}

function lowerTagNames(tags: readonly Tag[]): Map<number, string> {
  let names = tagNameLists.get(tags);
  if (!names) {
    names = new Map(tags.map((tag) => [tag.id, lower(tag.name)]));
    tagNameLists.set(tags, names);
  }
  return names;
}

/** The snapshot's prompts that match the search text, in the snapshot's order. */
export function visiblePrompts(snapshot: Pick<LibrarySnapshot, "prompts" | "tags">, searchText: string): Prompt[] {
  const query = lower(trimWhiteSpace(searchText));
  if (!query) return snapshot.prompts;
  const tagNames = lowerTagNames(snapshot.tags);
  return snapshot.prompts.filter(
    (prompt) =>
      ownTexts(prompt).some((text) => text.includes(query)) ||
      prompt.tagIds.some((id) => tagNames.get(id)?.includes(query)),
  );
}

// What the two editors hold while they are open, and when their work counts as unsaved.
import type { Block, Id, LibrarySnapshot, Prompt, PromptVersion } from "./library_types";

/** A new prompt has no id, no creation time and may have no bank yet. The time tells the
 *  prompt from one made later under its id, once another program deleted it; `tagIds` are the
 *  ids of the tags it was opened with, one for each of those names, whatever they are renamed to. */
export interface PromptDraft extends Omit<PromptVersion, "bankId"> {
  id: Id | null;
  createdAt: string | null;
  bankId: Id | null;
  tagIds: Id[];
}

export interface PromptEditorState {
  draft: PromptDraft;
  original: PromptDraft;
  /** The library's shared blocks that the draft edits, as they were when it took them. */
  sharedOpened?: readonly Block[];
}

export interface SharedBlockEditorState {
  draft: Block;
  original: Block;
}

/** The draft of the prompt as the library stores it, its tags named by the snapshot. */
export function storedDraft(snapshot: LibrarySnapshot, prompt: Prompt): PromptDraft {
  const tagNames = new Map(snapshot.tags.map((tag) => [tag.id, tag.name]));
  return {
    id: prompt.id,
    createdAt: prompt.createdAt,
    bankId: prompt.bankId,
    promptTypeId: prompt.promptTypeId,
    flagged: prompt.flagged,
    name: prompt.name,
    text: prompt.text,
    blocks: prompt.blocks,
    tagNames: prompt.tagIds.flatMap((id) => tagNames.get(id) ?? []),
    tagIds: prompt.tagIds.filter((id) => tagNames.has(id)),
  };
}

export function promptDraftUnsaved({ draft, original }: PromptEditorState): boolean {
  return (
    draft.name !== original.name ||
    draft.text !== original.text ||
    draft.bankId !== original.bankId ||
    // The blocks compare as JSON texts: their order, every field and the fields' order count.
    JSON.stringify(draft.blocks) !== JSON.stringify(original.blocks) ||
    draft.tagNames.length !== original.tagNames.length ||
    draft.tagNames.some((name, i) => name !== original.tagNames[i]) ||
    draft.promptTypeId !== original.promptTypeId ||
    draft.flagged !== original.flagged
  );
}

// A new draft has no id; each one opened is a new original object, numbered when first shown.
const newDraftKeys = new WeakMap<object, string>();
let newDrafts = 0;

/** A key for an editor's fields that changes with each draft opened, a new one included, and
 *  stays when a saved draft is opened again as saved. */
export function openedDraftKey(original: { id?: Id | null }): string {
  if (original.id != null) return String(original.id);
  let key = newDraftKeys.get(original);
  if (key === undefined) {
    key = `new:${++newDrafts}`;
    newDraftKeys.set(original, key);
  }
  return key;
}

export const sharedBlockDraftUnsaved = ({ draft, original }: SharedBlockEditorState): boolean =>
  JSON.stringify(draft) !== JSON.stringify(original);

// An editor's save that the library did not store because the person and another program both
// changed some fields: the question over it, the newer stored versions it follows while it is
// open, and the opened version with which "Save my version" is merged again.
import { sameKey } from "../blocks/block_rules";
import type { Block, BlockOption, ConflictField, Id, OpenedPrompt, PromptVersion, SaveConflict } from "./library_types";
import { trimWhiteSpace } from "../text";
import { sameJson } from "./snapshot_reuse";

/** The prompt's own block a field names: by its key, or else by the id of the opened block of it. */
export function ownBlockOf(blocks: readonly Block[], key: string, id?: Id | null): Block | undefined {
  return blocks.find((block) => sameKey(block.key, key)) ?? (id == null ? undefined : blocks.find((b) => b.id === id));
}

const sameOptions = (a: readonly BlockOption[], b: readonly BlockOption[]): boolean =>
  a.length === b.length &&
  a.every((x, i) => trimWhiteSpace(x.name) === trimWhiteSpace(b[i].name) && x.text === b[i].text && x.flagged === b[i].flagged);

/** Whether a stored block under the id of an opened one is that block, as the library tells it:
 *  it has its key, or its mode and options under a new key. The library gives a deleted block's
 *  id to the next block made, so any other block of the id was made since, in its place. */
export const sameBlockRecord = (opened: Block, stored: Block): boolean =>
  sameKey(opened.key, stored.key) || (opened.mode === stored.mode && sameOptions(opened.options, stored.options));

/** The stored version of an opened own block: the one of its key, or of its id where that is it. */
export function storedBlockOf(blocks: readonly Block[], key: string, opened: Block | undefined): Block | undefined {
  return (
    blocks.find((block) => sameKey(block.key, key)) ??
    (opened ? blocks.find((b) => b.id === opened.id && sameBlockRecord(opened, b)) : undefined)
  );
}

export const sharedBlockOf = (blocks: readonly Block[], id: Id | null): Block | undefined =>
  blocks.find((block) => block.id === id);

type BlockField = "key" | "mode" | "options";

const withField = (block: Block, from: Block, field: BlockField): Block => ({ ...block, [field]: from[field] });

function withStoredOwnBlock(opened: PromptVersion, stored: PromptVersion, { field, blockKey }: ConflictField): PromptVersion {
  const was = ownBlockOf(opened.blocks, blockKey!);
  const now = storedBlockOf(stored.blocks, blockKey!, was);
  if (field !== "block") {
    if (!was || !now) return opened;
    return { ...opened, blocks: opened.blocks.map((b) => (b === was ? withField(b, now, field as BlockField) : b)) };
  }
  const others = opened.blocks.filter((b) => b !== was);
  return { ...opened, blocks: now ? [...others, now] : others };
}

function withStoredPromptField(opened: PromptVersion, stored: PromptVersion, conflict: ConflictField): PromptVersion {
  switch (conflict.field) {
    case "name":
    case "text":
    case "bankId":
    case "promptTypeId":
    case "flagged":
      return { ...opened, [conflict.field]: stored[conflict.field] };
    default:
      return withStoredOwnBlock(opened, stored, conflict);
  }
}

function withStoredSharedBlocks(opened: readonly Block[], conflict: SaveConflict): Block[] {
  return opened.map((block) =>
    conflict.fields.reduce((was, { field, blockId }) => {
      const now = blockId === block.id ? sharedBlockOf(conflict.sharedBlocks, blockId) : undefined;
      return now ? withField(was, now, field as BlockField) : was;
    }, block),
  );
}

/** What a prompt save over the question's stored versions is merged with: what the editor opened,
 *  the fields asked about as the question shows them stored. */
export function promptOverStored(opened: OpenedPrompt, conflict: SaveConflict): OpenedPrompt {
  const stored = conflict.prompt;
  const prompt =
    opened.prompt && stored
      ? conflict.fields
          .filter((field) => field.blockId === null)
          .reduce((version, field) => withStoredPromptField(version, stored, field), opened.prompt)
      : opened.prompt;
  return { ...opened, prompt, sharedBlocks: withStoredSharedBlocks(opened.sharedBlocks, conflict) };
}

/** The same for the shared block editor's save. */
export const blockOverStored = (opened: Block, conflict: SaveConflict): Block =>
  withStoredSharedBlocks([opened], conflict)[0];

/** The question's conflict with the stored versions a newer snapshot brings; the same object when
 *  it brings none. `prompt` is the snapshot's version of the prompt, when it holds it. */
export function followedConflict(
  conflict: SaveConflict,
  prompt: PromptVersion | undefined,
  sharedBlocks: readonly Block[],
): SaveConflict {
  const blocks = conflict.sharedBlocks.map(
    (block) => sharedBlocks.find((b) => b.id === block.id && sameBlockRecord(block, b)) ?? block,
  );
  const newerPrompt = prompt && conflict.prompt && !sameJson(prompt, conflict.prompt);
  const newerBlocks = !sameJson(blocks, conflict.sharedBlocks);
  if (!newerPrompt && !newerBlocks) return conflict;
  return { ...conflict, prompt: newerPrompt ? prompt : conflict.prompt, sharedBlocks: blocks };
}

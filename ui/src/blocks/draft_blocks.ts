// The blocks of a draft prompt: one per marker of its text, taken from the draft's own blocks,
// else from the library's shared blocks, else new and empty.
import type { Block, SharedBlock } from "../state/library_types";
import { isBlank } from "../text";
import { findMarkers, sameKey } from "./block_rules";

export interface BlockDraft {
  text: string;
  blocks: readonly Block[];
}

export function draftBlocks(draft: BlockDraft, sharedBlocks: readonly SharedBlock[]): Block[] {
  return findMarkers(draft.text).map(
    (key) =>
      draft.blocks.find((block) => sameKey(block.key, key)) ??
      sharedBlocks.find((block) => sameKey(block.key, key)) ?? { id: null, key, mode: "one", shared: false, options: [] },
  );
}

/** What saving sends: the draft's blocks without the library's shared blocks that the text
 *  merely uses; a shared block the draft carries goes along. */
export function blocksToSave(draft: BlockDraft, sharedBlocks: readonly SharedBlock[]): Block[] {
  return draftBlocks(draft, sharedBlocks).filter(
    (block) => !block.shared || draft.blocks.some((own) => (own.id ?? null) === (block.id ?? null)),
  );
}

/** Every option has text, and a fixed block has exactly one. */
export const blockComplete = (block: Block): boolean =>
  block.options.every((option) => !isBlank(option.text)) && (block.mode !== "fixed" || block.options.length === 1);

export const draftComplete = (draft: BlockDraft, sharedBlocks: readonly SharedBlock[]): boolean =>
  blocksToSave(draft, sharedBlocks).every(blockComplete);

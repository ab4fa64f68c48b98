// The edits of a draft's blocks that the side panel and Insert block make. The draft keeps the
// blocks of deleted markers, so that typing such a marker again brings its block back; an edit
// that gives a key a block of its own first drops any such block of that key, which would
// otherwise come first and take its place.
import type { Block } from "../state/library_types";
import { renameMarkers, sameKey } from "./block_rules";
import type { BlockDraft } from "./draft_blocks";

const withoutKeys = (blocks: readonly Block[], ...keys: string[]): Block[] =>
  blocks.filter((block) => !keys.some((key) => sameKey(block.key, key)));

/** The draft with the block in place of every block of its key, at the end of the list. */
export function withChangedBlock<T extends BlockDraft>(draft: T, changed: Block): T {
  return { ...draft, blocks: [...withoutKeys(draft.blocks, changed.key), changed] };
}

/** The draft with the block and its markers renamed; the block keeps its mode and options. */
export function withRenamedBlock<T extends BlockDraft>(draft: T, old: Block, name: string): T {
  return {
    ...draft,
    text: renameMarkers(draft.text, old.key, name),
    blocks: [...withoutKeys(draft.blocks, old.key, name), { ...old, key: name }],
  };
}

/** The draft's blocks for a new block of the key: none of the key, so its marker gets a new
 *  empty block. */
export const blocksForNewKey = (draft: BlockDraft, key: string): Block[] => withoutKeys(draft.blocks, key);

// The blocks of a draft prompt: one per marker of its text, taken from the draft's own blocks,
// else from the library's shared blocks, else new and empty; and what keeps blocks from being
// saved.
import type { Block, SharedBlock } from "../state/library_types";
import { isBlank } from "../text";
import { findMarkers, isValidBlockName, sameKey } from "./block_rules";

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

/** What keeps the block from being saved, or null: every option has text, and a fixed block
 *  has exactly one. In the library's words, but a fixed block's editor shows its one option as
 *  the block's text, so that is what a blank one is called. */
export function whatBlockLacks(block: Block): string | null {
  if (block.options.some((option) => isBlank(option.text))) {
    return block.mode === "fixed" ? "Enter some text for every fixed block." : "Enter some text for every block option.";
  }
  if (block.mode === "fixed" && block.options.length !== 1) return "A fixed block has exactly one text.";
  return null;
}

/** Null when the draft's blocks are complete, every block that saving sends; else what the
 *  first incomplete one lacks. */
export const whatDraftLacks = (draft: BlockDraft, sharedBlocks: readonly SharedBlock[]): string | null =>
  blocksToSave(draft, sharedBlocks).map(whatBlockLacks).find((lack) => lack !== null) ?? null;

/** Whether every block that saving sends is complete: the editors' Save waits for it. */
export const draftComplete = (draft: BlockDraft, sharedBlocks: readonly SharedBlock[]): boolean =>
  whatDraftLacks(draft, sharedBlocks) === null;

/** What keeps a shared block's draft from being saved, or null: a valid name, then its options. */
export const whatSharedBlockLacks = (block: Block): string | null =>
  isValidBlockName(block.key) ? whatBlockLacks(block) : "Block names need 1 to 40 characters without braces.";

// An editor opened on a stored prompt or shared block, and the versions of it that later
// snapshots bring (an agent's save through the command line, a change made elsewhere in the
// page). Without unsaved work the editor shows the newest version; with unsaved work it keeps
// that work, and saving asks before it replaces what was stored meanwhile.
import {
  promptDraftUnsaved,
  sharedBlockDraftUnsaved,
  storedDraft,
  type PromptDraft,
  type PromptEditorState,
  type SharedBlockEditorState,
} from "./editor_state";
import type { Block, BlockOption, Id, LibrarySnapshot, SharedBlock } from "./library_types";
import type { PageState } from "./page_state";
import { sameJson } from "./snapshot_reuse";

/** The snapshot's version of the open prompt when it differs from the one the editor was opened
 *  from; none for a new prompt, or one the snapshot does not hold (deleted, or filtered out). */
function newerPrompt({ original }: PromptEditorState, snapshot: LibrarySnapshot): PromptDraft | undefined {
  const prompt = original.id === null ? undefined : snapshot.prompts.find((p) => p.id === original.id);
  if (!prompt) return undefined;
  const stored = storedDraft(snapshot, prompt);
  return sameJson(stored, original) ? undefined : stored;
}

function newerSharedBlock({ original }: SharedBlockEditorState, snapshot: LibrarySnapshot): SharedBlock | undefined {
  const block = original.id == null ? undefined : snapshot.sharedBlocks.find((b) => b.id === original.id);
  return block && !sameJson(block, original) ? block : undefined;
}

// Its users are not the block's content: a prompt that starts using it changes nothing saved.
const blockContent = ({ id, key, mode, shared, options }: Block) => ({ id, key, mode, shared, options });

export const promptChangedOutside = (editor: PromptEditorState, snapshot: LibrarySnapshot): boolean =>
  newerPrompt(editor, snapshot) !== undefined;

export function sharedBlockChangedOutside(editor: SharedBlockEditorState, snapshot: LibrarySnapshot): boolean {
  const newer = newerSharedBlock(editor, snapshot);
  return newer !== undefined && !sameJson(blockContent(newer), blockContent(editor.original));
}

/** The editors holding no unsaved work, opened again on the versions the snapshot brings. */
export function followStoredVersions(state: PageState, snapshot: LibrarySnapshot): Partial<PageState> {
  const followed: Partial<PageState> = {};
  const { promptEditor, sharedBlockEditor } = state;
  if (promptEditor && !promptDraftUnsaved(promptEditor)) {
    const newer = newerPrompt(promptEditor, snapshot);
    if (newer) followed.promptEditor = { draft: newer, original: newer };
  }
  if (sharedBlockEditor && !sharedBlockDraftUnsaved(sharedBlockEditor)) {
    const newer = newerSharedBlock(sharedBlockEditor, snapshot);
    if (newer) followed.sharedBlockEditor = { draft: newer, original: newer };
  }
  return followed;
}

/** The blocks without the ids of blocks and options that the stored ones no longer hold (a
 *  newer version replaced them): saving over that version stores them as new instead of failing
 *  on them. */
function withStoredIds(blocks: Block[], stored: readonly Block[]): Block[] {
  const known = new Map(stored.map((block) => [block.id, block]));
  const asNew = (option: BlockOption): BlockOption => ({ ...option, id: null });
  return blocks.map((block) => {
    const same = block.id == null ? undefined : known.get(block.id);
    if (!same) return block.id == null ? block : { ...block, id: null, options: block.options.map(asNew) };
    const held = new Set(same.options.map((option) => option.id));
    const options = block.options.map((option) => (option.id == null || held.has(option.id) ? option : asNew(option)));
    return { ...block, options };
  });
}

/** The open prompt's blocks to save, as the library now holds them; as they are when the
 *  snapshot lacks the prompt, which saving then reports. */
export function promptBlocksToStore(blocks: Block[], promptId: Id | null, snapshot: LibrarySnapshot): Block[] {
  const prompt = promptId === null ? undefined : snapshot.prompts.find((p) => p.id === promptId);
  return prompt ? withStoredIds(blocks, [...prompt.blocks, ...snapshot.sharedBlocks]) : blocks;
}

/** The open shared block to save, its options as the library now holds them; as it is when
 *  the library no longer has the block, which saving then reports. */
export function sharedBlockToStore<T extends Block>(block: T, snapshot: LibrarySnapshot): T {
  const stored = snapshot.sharedBlocks.find((shared) => block.id != null && shared.id === block.id);
  return stored ? { ...block, options: withStoredIds([block], [stored])[0].options } : block;
}

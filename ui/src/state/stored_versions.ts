// An editor opened on a stored prompt or shared block, and the versions of it that later
// snapshots bring (an agent's save through the command line, a change made elsewhere in the
// page). Without unsaved work the editor shows the newest version, and closes when the library
// deleted what it shows; with unsaved work it keeps that work. Its save is conditional on what it
// opened: the library refuses it when it holds that no longer, and the editor then asks.
import {
  promptDraftUnsaved,
  sharedBlockDraftUnsaved,
  storedDraft,
  type PromptDraft,
  type PromptEditorState,
  type SharedBlockEditorState,
} from "./editor_state";
import type { Block, LibrarySnapshot, OpenedPrompt, PromptVersion } from "./library_types";
import type { PageState } from "./page_state";
import { sameJson } from "./snapshot_reuse";

// The library's answers to an editor's save that the editor answers with a question.
export const promptChangedOutside = "This prompt was changed outside the editor since you opened it.";
export const promptDeletedOutside = "This prompt was deleted outside the editor since you opened it.";
export const blockChangedOutside = "This block was changed outside the editor since you opened it.";
export const blockDeletedOutside = "This block was deleted outside the editor since you opened it.";
export const promptSaveRefusals = [promptChangedOutside, promptDeletedOutside, blockChangedOutside] as const;
export const blockSaveRefusals = [blockChangedOutside, blockDeletedOutside] as const;

/** The snapshot's version of the open prompt when it differs from the one the editor was opened
 *  from; none for a new prompt, or one the snapshot does not hold (deleted, or filtered out). */
function newerPrompt({ original }: PromptEditorState, snapshot: LibrarySnapshot): PromptDraft | undefined {
  const prompt = original.id === null ? undefined : snapshot.prompts.find((p) => p.id === original.id);
  if (!prompt) return undefined;
  const stored = storedDraft(snapshot, prompt);
  return sameJson(stored, original) ? undefined : stored;
}

function newerSharedBlock({ original }: SharedBlockEditorState, snapshot: LibrarySnapshot): Block | undefined {
  const block = original.id == null ? undefined : snapshot.sharedBlocks.find((b) => b.id === original.id);
  return block && !sameJson(block, original) ? block : undefined;
}

// Its users are not the block's content: a prompt that starts using it changes nothing saved.
export const blockContent = ({ id, key, mode, shared, options }: Block): Block => ({ id, key, mode, shared, options });

const promptCount = (snapshot: LibrarySnapshot): number =>
  snapshot.banks.reduce((count, bank) => count + bank.promptCount, 0);

/** Whether the library deleted the open prompt: a snapshot that held it no longer does, and the
 *  library holds fewer prompts (a prompt moved out of the bank or type filter leaves as well). */
function promptDeleted({ original }: PromptEditorState, before: LibrarySnapshot, after: LibrarySnapshot): boolean {
  const held = (snapshot: LibrarySnapshot) => snapshot.prompts.some((p) => p.id === original.id);
  return original.id !== null && held(before) && !held(after) && promptCount(after) < promptCount(before);
}

function sharedBlockDeleted({ original }: SharedBlockEditorState, before: LibrarySnapshot, after: LibrarySnapshot): boolean {
  const held = (snapshot: LibrarySnapshot) => snapshot.sharedBlocks.some((b) => b.id === original.id);
  return original.id != null && held(before) && !held(after);
}

export interface Followed {
  changes: Partial<PageState>;
  /** What the page tells the user of it. */
  notice?: string;
}

/** The editors holding no unsaved work, opened again on the versions the snapshot brings, or,
 *  after an outside change, closed when the library deleted what they show. */
export function followStoredVersions(state: PageState, snapshot: LibrarySnapshot, outside: boolean): Followed {
  const followed: Followed = { changes: {} };
  const { promptEditor, sharedBlockEditor, snapshot: before } = state;
  if (promptEditor && !promptDraftUnsaved(promptEditor)) {
    const newer = newerPrompt(promptEditor, snapshot);
    if (newer) followed.changes.promptEditor = { draft: newer, original: newer };
    else if (outside && before && promptDeleted(promptEditor, before, snapshot)) {
      followed.changes.promptEditor = null;
      followed.notice = "This prompt was deleted outside the editor.";
    }
  }
  if (sharedBlockEditor && !sharedBlockDraftUnsaved(sharedBlockEditor)) {
    const newer = newerSharedBlock(sharedBlockEditor, snapshot);
    if (newer) followed.changes.sharedBlockEditor = { draft: newer, original: newer };
    else if (outside && before && sharedBlockDeleted(sharedBlockEditor, before, snapshot)) {
      followed.changes.sharedBlockEditor = null;
      followed.notice = "This block was deleted outside the editor.";
    }
  }
  return followed;
}

/** The editor with the draft in place of its own; a library shared block that the draft begins
 *  to edit is noted as the draft took it, since its save must find that version still stored. */
export function withDraft(editor: PromptEditorState, draft: PromptDraft, snapshot: LibrarySnapshot): PromptEditorState {
  const known = [...(editor.sharedOpened ?? []), ...editor.original.blocks];
  const taken = draft.blocks.flatMap((block) => {
    if (!block.shared || block.id == null || known.some((k) => k.id === block.id)) return [];
    const stored = snapshot.sharedBlocks.find((shared) => shared.id === block.id);
    return stored ? [blockContent(stored)] : [];
  });
  return taken.length > 0
    ? { ...editor, draft, sharedOpened: [...(editor.sharedOpened ?? []), ...taken] }
    : { ...editor, draft };
}

const versionOf = ({ bankId, promptTypeId, flagged, name, text, blocks, tagNames }: PromptDraft): PromptVersion | null =>
  bankId === null ? null : { bankId, promptTypeId, flagged, name, text, blocks, tagNames };

/** What the editor's save is conditional on: the prompt as opened, and the shared blocks the
 *  draft edits as it took them. */
export function openedPrompt({ original, sharedOpened }: PromptEditorState): OpenedPrompt {
  return { prompt: original.id === null ? null : versionOf(original), sharedBlocks: [...(sharedOpened ?? [])] };
}

/** What the snapshot holds now of what the editor opened: a save over it stores the draft over
 *  the newer versions. The prompt is none when the snapshot does not hold it (outside the bank or
 *  type filter); such a save stores the draft over whatever version the library holds. */
export function storedNow(editor: PromptEditorState, snapshot: LibrarySnapshot): OpenedPrompt {
  const prompt = snapshot.prompts.find((p) => p.id === editor.original.id);
  const sharedBlocks = (editor.sharedOpened ?? []).flatMap((taken) => {
    const stored = snapshot.sharedBlocks.find((shared) => shared.id === taken.id);
    return stored ? [blockContent(stored)] : [];
  });
  return { prompt: prompt ? versionOf(storedDraft(snapshot, prompt)) : null, sharedBlocks };
}

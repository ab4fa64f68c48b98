// An editor opened on a stored prompt or shared block, and the versions of it that later
// snapshots bring (an agent's save through the command line, a change made elsewhere in the
// page). Without unsaved work the editor shows the newest version, and closes when the library
// deleted what it shows or gave its id to a prompt made since; with unsaved work it keeps that
// work. The library merges its save with what it opened; where both changed a field the page
// asks, and the question follows the newer versions while it is open. Ticks follow the same way.
import { changedDialog, isEditorSave } from "./dialog_state";
import {
  promptDraftUnsaved,
  sharedBlockDraftUnsaved,
  storedDraft,
  type PromptDraft,
  type PromptEditorState,
  type SharedBlockEditorState,
} from "./editor_state";
import type { Block, LibrarySnapshot, OpenedPrompt, Prompt, PromptVersion } from "./library_types";
import { confirmRequestOf, type PageState } from "./page_state";
import { followedConflict, sameBlockRecord } from "./save_conflicts";
import { sameJson } from "./snapshot_reuse";
import { ticksFollowing } from "./ticks";

// What the library answers to an editor's save: a question's lead when both sides changed a
// field, and the refusals the editor answers with a question of its own.
export const promptChangedOutside = "This prompt was changed outside the editor since you opened it.";
export const promptDeletedOutside = "This prompt was deleted outside the editor since you opened it.";
export const blockChangedOutside = "This block was changed outside the editor since you opened it.";
export const blockDeletedOutside = "This block was deleted outside the editor since you opened it.";

/** The snapshot's prompt that the editor shows: the one of its id made when it was. */
function shownPrompt({ original }: PromptEditorState, snapshot: LibrarySnapshot): Prompt | undefined {
  if (original.id === null) return undefined;
  return snapshot.prompts.find((p) => p.id === original.id && p.createdAt === original.createdAt);
}

/** The snapshot's version of the open prompt when it differs from the one the editor was opened
 *  from; none for a new prompt, or one the snapshot does not hold (deleted, or filtered out). */
function newerPrompt(editor: PromptEditorState, snapshot: LibrarySnapshot): PromptDraft | undefined {
  const prompt = shownPrompt(editor, snapshot);
  if (!prompt) return undefined;
  const stored = storedDraft(snapshot, prompt);
  return sameJson(stored, editor.original) ? undefined : stored;
}

/** The snapshot's shared block that the editor shows: the one of its id, unless that was made
 *  since in place of the one opened. */
const shownSharedBlock = ({ original }: SharedBlockEditorState, snapshot: LibrarySnapshot): Block | undefined =>
  original.id == null ? undefined : snapshot.sharedBlocks.find((b) => b.id === original.id && sameBlockRecord(original, b));

function newerSharedBlock(editor: SharedBlockEditorState, snapshot: LibrarySnapshot): Block | undefined {
  const block = shownSharedBlock(editor, snapshot);
  return block && !sameJson(block, editor.original) ? block : undefined;
}

// Its users are not the block's content: a prompt that starts using it changes nothing saved.
export const blockContent = ({ id, key, mode, shared, options }: Block): Block => ({ id, key, mode, shared, options });

const promptCount = (snapshot: LibrarySnapshot): number =>
  snapshot.banks.reduce((count, bank) => count + bank.promptCount, 0);

/** Whether the library deleted the open prompt: a snapshot that held it no longer does, and the
 *  library holds fewer prompts (a prompt moved out of the bank or type filter leaves as well);
 *  or the snapshot gives its id to a prompt made later. */
function promptDeleted(editor: PromptEditorState, before: LibrarySnapshot, after: LibrarySnapshot): boolean {
  const id = editor.original.id;
  if (id === null || !shownPrompt(editor, before)) return false;
  if (shownPrompt(editor, after)) return false;
  return after.prompts.some((p) => p.id === id) || promptCount(after) < promptCount(before);
}

function sharedBlockDeleted(editor: SharedBlockEditorState, before: LibrarySnapshot, after: LibrarySnapshot): boolean {
  return shownSharedBlock(editor, before) !== undefined && shownSharedBlock(editor, after) === undefined;
}

const versionOf = ({ bankId, promptTypeId, flagged, name, text, blocks, tagNames }: PromptDraft): PromptVersion | null =>
  bankId === null ? null : { bankId, promptTypeId, flagged, name, text, blocks, tagNames };

/** The question over an editor's save, following the stored versions the snapshot brings. */
function followedQuestion(state: PageState, snapshot: LibrarySnapshot): Partial<PageState> {
  const request = confirmRequestOf(state);
  const action = request?.action;
  if (!request || !action || !isEditorSave(action) || !("conflict" in action)) return {};
  const shown = state.promptEditor && shownPrompt(state.promptEditor, snapshot);
  const prompt = shown ? (versionOf(storedDraft(snapshot, shown)) ?? undefined) : undefined;
  const conflict = followedConflict(action.conflict, prompt, snapshot.sharedBlocks.map(blockContent));
  if (conflict === action.conflict) return {};
  return {
    dialog: changedDialog(state.dialog, "confirm", () => ({ request: { ...request, action: { ...action, conflict } } })),
  };
}

export interface Followed {
  changes: Partial<PageState>;
  /** What the page tells the user of it. */
  notice?: string;
}

/** The editors holding no unsaved work, opened again on the versions the snapshot brings, or,
 *  after an outside change, closed when the library deleted what they show; the question over a
 *  save and the ticks, following the snapshot. */
export function followStoredVersions(state: PageState, snapshot: LibrarySnapshot, outside: boolean): Followed {
  const followed: Followed = { changes: { ...followedQuestion(state, snapshot) } };
  const ticks = ticksFollowing(state.checkedPromptIds, snapshot);
  if (ticks !== state.checkedPromptIds) followed.changes.checkedPromptIds = ticks;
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

/** The prompt editor after an edit: when the draft is back to what it opened, it shows the
 *  newest stored version, which an outside save may have brought while it was unsaved. */
export function cleanPromptEditor(editor: PromptEditorState, snapshot: LibrarySnapshot): PromptEditorState {
  if (promptDraftUnsaved(editor)) return editor;
  const newer = newerPrompt(editor, snapshot);
  return newer ? { draft: newer, original: newer } : editor;
}

export function cleanSharedBlockEditor(editor: SharedBlockEditorState, snapshot: LibrarySnapshot): SharedBlockEditorState {
  if (sharedBlockDraftUnsaved(editor)) return editor;
  const newer = newerSharedBlock(editor, snapshot);
  return newer ? { draft: newer, original: newer } : editor;
}

/** The editor with the draft in place of its own; a library shared block that the draft begins
 *  to edit is noted as the draft took it, since its save is merged with that version. */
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

/** What the library merges the editor's save with: the prompt as opened, with its creation time
 *  and the ids of its tags, and the shared blocks the draft edits as it took them. */
export function openedPrompt({ original, sharedOpened }: PromptEditorState): OpenedPrompt {
  return {
    prompt: original.id === null ? null : versionOf(original),
    createdAt: original.id === null ? null : original.createdAt,
    sharedBlocks: [...(sharedOpened ?? [])],
    tagIds: original.id === null ? [] : original.tagIds,
  };
}

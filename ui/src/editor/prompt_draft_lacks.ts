// What keeps a prompt draft from being saved, in the words the editor shows beside its Save.
import { whatDraftLacks } from "../blocks/draft_blocks";
import type { PromptDraft } from "../state/editor_state";
import type { SharedBlock } from "../state/library_types";
import { isBlank } from "../text";

/** Null when the draft can be saved: it has a bank, some text and complete blocks; else the
 *  first of these that it lacks. */
export function whatPromptDraftLacks(draft: PromptDraft, sharedBlocks: readonly SharedBlock[]): string | null {
  if (draft.bankId === null) return "Choose a bank before saving.";
  if (isBlank(draft.text)) return "Enter some prompt text before saving.";
  return whatDraftLacks(draft, sharedBlocks);
}

// Insert block: a marker at the text area's cursor, for a shared block or a new name.
import { findMarkers, sameKey } from "../blocks/block_rules";
import { blocksForNewKey } from "../blocks/draft_edits";
import type { Page } from "../state/page";
import type { SharedBlock } from "../state/library_types";
import { focusByInput } from "../widgets/focus_by_input";
import { editDraft } from "./editor_actions";

/** The first of "block", "block2", "block3", … that no marker of the text and no shared block
 *  is named. */
export function newBlockName(text: string, sharedBlocks: readonly SharedBlock[]): string {
  const taken = [...findMarkers(text), ...sharedBlocks.map((block) => block.key)];
  for (let n = 1; ; n++) {
    const name = n === 1 ? "block" : `block${n}`;
    if (!taken.some((key) => sameKey(key, name))) return name;
  }
}

/** Puts "{{name}}" in place of the text area's selection (its last one, also when it lost the
 *  focus), then gives the text area the focus with the caret after the marker. An empty name
 *  is a new block's. */
export function insertBlock(page: Page, name: string): void {
  const { promptEditor, snapshot } = page.get();
  if (!promptEditor || !snapshot) return;
  const { draft } = promptEditor;
  const { text } = draft;
  const key = name === "" ? newBlockName(text, snapshot.sharedBlocks) : name;
  const area = page.elements.promptText;
  const start = area?.selectionStart ?? text.length;
  const end = area?.selectionEnd ?? text.length;
  const marker = `{{${key}}}`;
  const inserted = text.slice(0, start) + marker + text.slice(end);
  editDraft(page, name === "" ? { text: inserted, blocks: blocksForNewKey(draft, key) } : { text: inserted });
  const caret = start + marker.length;
  requestAnimationFrame(() => {
    const now = page.elements.promptText;
    if (!now) return;
    focusByInput(now);
    now.setSelectionRange(caret, caret);
  });
}

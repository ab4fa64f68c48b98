// The rows of the question over an editor's save: each field that the person and another program
// both changed, named as the editor labels it, with the stored value beside the person's.
import { modeLabel } from "../blocks/block_edits";
import { draftBlocks } from "../blocks/draft_blocks";
import type { PromptDraft } from "../state/editor_state";
import type { Block, ConflictField, LibrarySnapshot, OpenedPrompt, PromptVersion, SaveConflict } from "../state/library_types";
import { ownBlockOf, sharedBlockOf, storedBlockOf } from "../state/save_conflicts";
import { isBlank } from "../text";

export interface ConflictRow {
  key: string;
  label: string;
  stored: string;
  mine: string;
}

/** A block's options as the question lists them: one line each, its name before its text. */
function optionsText(block: Block | undefined): string {
  if (!block) return "No block";
  if (block.options.length === 0) return "No options yet";
  return block.options.map((option) => (isBlank(option.name) ? option.text : `${option.name.trim()}: ${option.text}`)).join("\n");
}

const blockText = (block: Block | undefined): string => (block ? `${modeLabel(block.mode)}\n${optionsText(block)}` : "No block");

function blockFieldText(field: ConflictField["field"], block: Block | undefined): string {
  if (field === "key") return block?.key ?? "No block";
  if (field === "mode") return block ? modeLabel(block.mode) : "No block";
  if (field === "options") return optionsText(block);
  return blockText(block);
}

function blockFieldLabel(field: ConflictField["field"], key: string): string {
  if (field === "key") return "Block name";
  if (field === "mode") return `How ${key} is chosen`;
  if (field === "options") return `Options of {{${key}}}`;
  return `Block {{${key}}}`;
}

function promptFieldText(field: ConflictField["field"], version: Pick<PromptVersion, "name" | "text" | "bankId" | "promptTypeId" | "flagged">, snapshot: LibrarySnapshot): string {
  switch (field) {
    case "name":
      return isBlank(version.name) ? "No name" : version.name;
    case "text":
      return version.text;
    case "bankId":
      return snapshot.banks.find((bank) => bank.id === version.bankId)?.name ?? "Unknown bank";
    case "promptTypeId":
      return snapshot.promptTypes.find((type) => type.id === version.promptTypeId)?.name ?? "No type";
    default:
      return version.flagged ? "Flagged" : "Not flagged";
  }
}

const promptFieldLabels: Partial<Record<ConflictField["field"], string>> = {
  name: "Name",
  text: "Prompt text",
  bankId: "Bank",
  promptTypeId: "Prompt type",
  flagged: "Flag prompt",
};

const rowKey = ({ field, blockKey, blockId }: ConflictField): string => `${field}:${blockKey ?? ""}:${blockId ?? ""}`;

/** The rows of a prompt editor's question; `opened` is what its save was merged with. */
export function promptConflictRows(
  conflict: SaveConflict,
  opened: OpenedPrompt,
  draft: PromptDraft,
  snapshot: LibrarySnapshot,
): ConflictRow[] {
  const mineBlocks = draftBlocks(draft, snapshot.sharedBlocks);
  return conflict.fields.map((field) => {
    const key = rowKey(field);
    if (field.blockId !== null) {
      const stored = sharedBlockOf(conflict.sharedBlocks, field.blockId);
      const mine = sharedBlockOf(mineBlocks, field.blockId);
      const label = blockFieldLabel(field.field, stored?.key ?? mine?.key ?? "");
      return { key, label, stored: blockFieldText(field.field, stored), mine: blockFieldText(field.field, mine) };
    }
    if (field.blockKey !== null) {
      const was = opened.prompt ? ownBlockOf(opened.prompt.blocks, field.blockKey) : undefined;
      const stored = conflict.prompt ? storedBlockOf(conflict.prompt.blocks, field.blockKey, was) : undefined;
      const mine = ownBlockOf(mineBlocks.filter((block) => !block.shared || block.id === was?.id), field.blockKey, was?.id);
      const label = blockFieldLabel(field.field, field.blockKey);
      return { key, label, stored: blockFieldText(field.field, stored), mine: blockFieldText(field.field, mine) };
    }
    const stored = conflict.prompt ? promptFieldText(field.field, conflict.prompt, snapshot) : "";
    const mine = promptFieldText(field.field, { ...draft, bankId: draft.bankId ?? -1 }, snapshot);
    return { key, label: promptFieldLabels[field.field] ?? field.field, stored, mine };
  });
}

/** The rows of the shared block editor's question. */
export function blockConflictRows(conflict: SaveConflict, draft: Block): ConflictRow[] {
  return conflict.fields.map((field) => {
    const stored = sharedBlockOf(conflict.sharedBlocks, field.blockId);
    const label = blockFieldLabel(field.field, stored?.key ?? draft.key);
    return { key: rowKey(field), label, stored: blockFieldText(field.field, stored), mine: blockFieldText(field.field, draft) };
  });
}

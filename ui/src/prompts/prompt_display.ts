// How prompts and options are named on the page, and which blocks a prompt offers for choosing.
import type { Block, BlockOption, Prompt, SharedBlock } from "../state/library_types";
import { isBlank, trimWhiteSpace } from "../text";

/** The prompt's label everywhere on the page: its name, else its first line of text. */
export function promptDisplayName(prompt: Pick<Prompt, "name" | "text">): string {
  const name = trimWhiteSpace(prompt.name);
  if (name) return name;
  const line = prompt.text.split("\n").find((candidate) => !isBlank(candidate));
  return line === undefined ? "Untitled prompt" : trimWhiteSpace(line);
}

/** An option's label; `index` is its 0-based place in its block. */
export function optionDisplayName(option: Pick<BlockOption, "name">, index: number): string {
  return trimWhiteSpace(option.name) || `Option ${index + 1}`;
}

/** The blocks a prompt offers for choosing, in the order the prompt uses them. */
export function choiceBlocks(prompt: Pick<Prompt, "usedBlockIds" | "blocks">, sharedBlocks: readonly SharedBlock[]): Block[] {
  const found: Block[] = [];
  for (const id of prompt.usedBlockIds) {
    const block = prompt.blocks.find((own) => own.id === id) ?? sharedBlocks.find((shared) => shared.id === id);
    if (block && block.mode !== "fixed" && block.options.length > 0) found.push(block);
  }
  return found;
}

// Edits of one block that both editors make: its mode and the order of its options.
import type { Block, BlockMode, BlockOption } from "../state/library_types";

export const blockModes: readonly { mode: BlockMode; label: string; hint: string }[] = [
  { mode: "one", label: "One", hint: "Choose one option, or none" },
  { mode: "many", label: "Any", hint: "Switch on any combination of options" },
  { mode: "fixed", label: "Fixed", hint: "Always inserted; nothing to choose" },
];

export const modeLabel = (mode: BlockMode): string => blockModes.find((entry) => entry.mode === mode)!.label;

export const newOption = (): BlockOption => ({ id: null, name: "", text: "", flagged: false });

/** The block in the mode; a fixed block keeps only its first option, or gets a new one. */
export function withMode<T extends Block>(block: T, mode: BlockMode): T {
  const options = mode === "fixed" ? [block.options[0] ?? newOption()] : block.options;
  return { ...block, mode, options };
}

/** The list with the item at `from` moved to `to`; the same list when `to` is outside it or
 *  equals `from`. */
export function moveOption<T>(list: readonly T[], from: number, to: number): readonly T[] {
  if (to < 0 || to >= list.length || to === from) return list;
  const moved = [...list];
  moved.splice(to, 0, ...moved.splice(from, 1));
  return moved;
}

import type { Block } from "../state/library_types";
import { blockModes, withMode } from "./block_edits";

/** How a block is chosen: one option, any of them, or one fixed text. */
export function BlockModeSwitch<T extends Block>({ block, onChange }: { block: T; onChange: (block: T) => void }) {
  return (
    <div className="segmented mini" role="group" aria-label={`How ${block.key} is chosen`}>
      {blockModes.map(({ mode, label, hint }) => (
        <button
          key={mode}
          type="button"
          aria-pressed={block.mode === mode}
          title={hint}
          onClick={() => onChange(withMode(block, mode))}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

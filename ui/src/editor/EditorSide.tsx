import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { sameKey } from "../blocks/block_rules";
import { BlockItem } from "../blocks/BlockItem";
import { blocksToSave, draftBlocks } from "../blocks/draft_blocks";
import { withChangedBlock, withRenamedBlock } from "../blocks/draft_edits";
import type { PromptDraft } from "../state/editor_state";
import type { Block, Id, SharedBlock } from "../state/library_types";
import { useComposePreview } from "./use_compose_preview";

export interface EditorSideProps {
  draft: PromptDraft;
  sharedBlocks: readonly SharedBlock[];
  /** The options chosen for the saved prompt; none for a new one. */
  chosen: readonly Id[];
  insertMenu: ReactNode;
  onDraft: (draft: PromptDraft) => void;
}

type SideTab = "blocks" | "preview";

const openKey = (name: string) => name.toLowerCase();
/** A block is open as last set for its name; one never set is open while it has no options. */
const openIn = (openBlocks: ReadonlyMap<string, boolean>, block: Block) =>
  openBlocks.get(openKey(block.key)) ?? block.options.length === 0;

/** The side panel of the prompt editor: the blocks of the draft's markers, or the preview of
 *  what copying it gives. */
export function EditorSide({ draft, sharedBlocks, chosen, insertMenu, onDraft }: EditorSideProps) {
  const [sideTab, setSideTab] = useState<SideTab>("blocks");
  // Open or closed per block name, so a renamed block stays open and a name opened in one
  // prompt is open in the next.
  const [openBlocks, setOpenBlocks] = useState<ReadonlyMap<string, boolean>>(new Map());
  const blocks = draftBlocks(draft, sharedBlocks);
  const preview = useComposePreview(sideTab === "preview", draft.text, blocksToSave(draft, sharedBlocks), chosen);

  // The blocks' handlers read the latest draft, so they stay the same from key to key and a key
  // typed in the text does not draw every block again.
  const latest = useRef({ draft, blocks, sharedBlocks, onDraft });
  useLayoutEffect(() => {
    latest.current = { draft, blocks, sharedBlocks, onDraft };
  });

  const markOpen = useCallback(
    (name: string, open: boolean) => setOpenBlocks((map) => new Map(map).set(openKey(name), open)),
    [],
  );
  const toggle = useCallback(
    (block: Block) =>
      setOpenBlocks((map) => new Map(map).set(openKey(block.key), !openIn(map, block))),
    [],
  );
  const keyTaken = useCallback(
    (name: string) =>
      latest.current.blocks.some((block) => sameKey(block.key, name)) ||
      latest.current.sharedBlocks.some((block) => sameKey(block.key, name)),
    [],
  );
  const change = useCallback(
    (changed: Block) => {
      markOpen(changed.key, true);
      latest.current.onDraft(withChangedBlock(latest.current.draft, changed));
    },
    [markOpen],
  );
  const rename = useCallback(
    (old: Block, name: string) => {
      markOpen(name, true);
      latest.current.onDraft(withRenamedBlock(latest.current.draft, old, name));
    },
    [markOpen],
  );
  const uses = (block: Block): number | null =>
    block.shared ? (sharedBlocks.find((shared) => shared.id === block.id)?.usedBy.length ?? null) : null;

  const tab = (id: SideTab, label: ReactNode) => (
    <button
      type="button"
      role="tab"
      aria-selected={sideTab === id}
      aria-pressed={sideTab === id}
      onClick={() => setSideTab(id)}
    >
      {label}
    </button>
  );

  return (
    <aside className="editor-side" aria-label="Blocks and preview">
      <div className="side-heading">
        <div className="segmented" role="tablist" aria-label="Side panel">
          {tab(
            "blocks",
            <>
              Blocks
              {blocks.length > 0 && <span className="tab-count">{blocks.length}</span>}
            </>,
          )}
          {tab("preview", "Preview")}
        </div>
        <span className="editor-spacer" />
        {sideTab === "blocks" && insertMenu}
      </div>
      <div className="side-scroll">
        {sideTab === "preview" ? (
          <>
            <p className="side-hint">What copying gives, with the choices made in Use.</p>
            <pre className="compose-preview">{preview ?? ""}</pre>
          </>
        ) : blocks.length === 0 ? (
          <p className="side-empty">
            Put <code>{"{{name}}"}</code> in the text where something should change, or use Insert block. Each marker
            becomes a block here: options you choose in Use, or a fixed text that other prompts can share.
          </p>
        ) : (
          blocks.map((block) => (
            <BlockItem
              key={block.id != null ? String(block.id) : `new:${openKey(block.key)}`}
              block={block}
              open={openIn(openBlocks, block)}
              uses={uses(block)}
              taken={keyTaken}
              onToggle={toggle}
              onChange={change}
              onRename={rename}
            />
          ))
        )}
      </div>
    </aside>
  );
}

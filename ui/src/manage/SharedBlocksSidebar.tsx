import { Link2, Plus } from "lucide-react";
import { modeLabel } from "../blocks/block_edits";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { sharedBlockEditorUnsaved } from "../state/page_state";
import { countOf } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { newSharedBlock, openSharedBlock } from "./shared_block_actions";

/** The Shared blocks tab of the sidebar: the library's shared blocks and New. */
export function SharedBlocksSidebar() {
  const page = usePage();
  const { blocks, unsaved, openId, busy } = usePageSlice((s) => ({
    blocks: s.snapshot!.sharedBlocks,
    unsaved: sharedBlockEditorUnsaved(s),
    openId: s.sharedBlockEditor?.draft.id ?? null,
    busy: s.busy,
  }));
  return (
    <>
      <div className="sidebar-top">
        <div className="sidebar-row">
          <p className="sidebar-note">Written once, used by any prompt through its {"{{name}}"}.</p>
          <button
            type="button"
            className="primary-button"
            aria-label="New shared block"
            title="Create a shared block"
            disabled={busy || unsaved}
            onClick={() => openSharedBlock(page, newSharedBlock())}
          >
            <Plus size={15} aria-hidden="true" />
            <span>New</span>
          </button>
        </div>
      </div>
      <section className="management-list" aria-label="Shared blocks">
        {blocks.length > 0 ? (
          blocks.map((block) => {
            const open = block.id === openId;
            return (
              <button
                key={block.id}
                type="button"
                className="management-prompt-row shared-block-row"
                aria-pressed={open}
                disabled={unsaved && !open}
                onClick={() => {
                  if (!open) openSharedBlock(page, block);
                }}
              >
                <span className="management-prompt-text">
                  <span className="management-prompt-title">
                    <EllipsisText as="code" className="block-name" text={block.key} />
                    <span className="block-mode">{modeLabel(block.mode)}</span>
                  </span>
                  <small className="management-prompt-meta">
                    <span>{block.mode === "fixed" ? "fixed text" : countOf(block.options.length, "option")}</span>
                    <span>{countOf(block.usedBy.length, "prompt")}</span>
                  </small>
                </span>
              </button>
            );
          })
        ) : (
          <div className="management-list-empty">
            <Link2 size={22} strokeWidth={1.3} aria-hidden="true" />
            No shared blocks yet. Create one here, or share a block from a prompt's editor.
          </div>
        )}
      </section>
    </>
  );
}

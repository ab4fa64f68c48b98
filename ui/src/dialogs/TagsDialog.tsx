import { Pencil, Tags, Trash } from "lucide-react";
import type { Tag } from "../state/library_types";
import { usePage } from "../state/page_context";
import { countOf } from "../text";
import { EllipsisText } from "../widgets/EllipsisText";
import { ErrorBar } from "../widgets/ErrorBar";
import { IconButton } from "../widgets/IconButton";
import { AppDialog } from "./AppDialog";
import { closeTagsDialog, confirmTagDeletion, openNameDialog } from "./dialog_actions";

export function TagsDialog({ tags, busy, error }: { tags: readonly Tag[]; busy: boolean; error: string }) {
  const page = usePage();
  const close = () => closeTagsDialog(page);
  return (
    <AppDialog title="Manage tags" busy={busy} onCancel={close}>
      <p>
        Tags are created while editing a prompt and disappear once no prompt uses them. Rename a tag here, or delete it
        from every prompt.
      </p>
      {tags.length > 0 ? (
        <ul className="tag-manager-list">
          {tags.map((tag) => (
            <li key={tag.id} className="tag-manager-row">
              <span className="tag-manager-name">
                <EllipsisText className="prompt-tag" text={tag.name} />
                <small>{countOf(tag.promptCount, "prompt")}</small>
              </span>
              <span className="tag-manager-actions">
                <IconButton label={`Rename ${tag.name}`} disabled={busy} onClick={() => openNameDialog(page, "tag", tag)}>
                  <Pencil size={13} aria-hidden="true" />
                </IconButton>
                <IconButton label={`Delete ${tag.name}`} disabled={busy} onClick={() => confirmTagDeletion(page, tag)}>
                  <Trash size={13} aria-hidden="true" />
                </IconButton>
              </span>
            </li>
          ))}
        </ul>
      ) : (
        <div className="tag-manager-empty">
          <Tags size={20} strokeWidth={1.4} aria-hidden="true" />
          No tags yet.
        </div>
      )}
      <ErrorBar error={error} onDismiss={() => page.setError("")} />
      <div className="dialog-actions">
        <button type="button" className="solid-button" data-autofocus="" disabled={busy} onClick={close}>
          Done
        </button>
      </div>
    </AppDialog>
  );
}

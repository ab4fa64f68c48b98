import { Pencil, Plus } from "lucide-react";
import { promptTypeFormChanged, type PromptTypeForm } from "../state/dialog_state";
import type { PromptType } from "../state/library_types";
import { usePage } from "../state/page_context";
import { isBlank } from "../text";
import { ErrorBar } from "../widgets/ErrorBar";
import { promptTypeIcons } from "../widgets/prompt_type_icons";
import { PromptTypeIcon } from "../widgets/PromptTypeIcon";
import { AppDialog } from "./AppDialog";
import { NameField } from "./NameField";
import {
  cancelPromptTypeForm,
  closePromptTypesDialog,
  editPromptTypeForm,
  openPromptTypeForm,
  submitPromptType,
} from "./dialog_actions";

const typeLimit = 10;

interface Props {
  promptTypes: readonly PromptType[];
  form: PromptTypeForm | null;
  busy: boolean;
  error: string;
}

export function PromptTypesDialog({ promptTypes, form, busy, error }: Props) {
  const page = usePage();
  const changed = promptTypeFormChanged(form);
  return (
    <AppDialog
      title="Prompt types"
      busy={busy}
      onCancel={() => closePromptTypesDialog(page)}
      focusKey={form && (form.id ?? "new type")}
    >
      <div className="prompt-type-manager">
        <p>Create up to 10 types for this local library. Editing a type updates every prompt that uses it.</p>
        <div className="prompt-type-manager-heading">
          <span>{promptTypes.length} of 10</span>
          <button
            type="button"
            className="text-button"
            disabled={busy || changed || promptTypes.length >= typeLimit}
            onClick={() => openPromptTypeForm(page)}
          >
            <Plus size={13} aria-hidden="true" />
            New type
          </button>
        </div>
        <div className="prompt-type-list">
          {promptTypes.map((type) => (
            <button
              key={type.id}
              type="button"
              className="prompt-type-row"
              aria-pressed={form?.id === type.id}
              disabled={busy || changed}
              onClick={() => openPromptTypeForm(page, type)}
            >
              <PromptTypeIcon icon={type.icon} size={16} />
              <span>{type.name}</span>
              <Pencil size={12} aria-hidden="true" />
            </button>
          ))}
        </div>
        {form ? (
          <PromptTypeFormFields form={form} busy={busy} error={error} changed={changed} />
        ) : (
          <>
            <ErrorBar error={error} onDismiss={() => page.setError("")} />
            <div className="dialog-actions">
              <button
                type="button"
                className="solid-button"
                data-autofocus=""
                disabled={busy}
                onClick={() => closePromptTypesDialog(page)}
              >
                Done
              </button>
            </div>
          </>
        )}
      </div>
    </AppDialog>
  );
}

function PromptTypeFormFields({
  form,
  busy,
  error,
  changed,
}: {
  form: PromptTypeForm;
  busy: boolean;
  error: string;
  changed: boolean;
}) {
  const page = usePage();
  const edit = (change: Partial<PromptTypeForm>) => editPromptTypeForm(page, change);
  return (
    <form
      className="prompt-type-form"
      onSubmit={(event) => {
        event.preventDefault();
        void submitPromptType(page);
      }}
    >
      <NameField value={form.name} disabled={busy} onChange={(name) => edit({ name })} />
      <fieldset disabled={busy}>
        <legend className="field-label">Icon</legend>
        <div className="prompt-type-icon-picker">
          {promptTypeIcons.map(({ key, label, icon: Icon }) => (
            <button
              key={key}
              type="button"
              aria-label={label}
              title={label}
              aria-pressed={form.icon === key}
              onClick={() => edit({ icon: key })}
            >
              <Icon size={16} aria-hidden="true" />
            </button>
          ))}
        </div>
      </fieldset>
      <ErrorBar error={error} onDismiss={() => page.setError("")} />
      <div className="dialog-actions">
        <button type="button" className="text-button" disabled={busy} onClick={() => cancelPromptTypeForm(page)}>
          Cancel
        </button>
        <button type="submit" className="solid-button" disabled={busy || isBlank(form.name) || !changed}>
          {busy ? "Saving…" : form.id === null ? "Create type" : "Save type"}
        </button>
      </div>
    </form>
  );
}

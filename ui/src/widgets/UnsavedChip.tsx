/** The mark of an editor whose draft differs from what is saved. */
export function UnsavedChip() {
  return (
    <span className="unsaved-chip">
      <span aria-hidden="true" />
      Unsaved changes
    </span>
  );
}

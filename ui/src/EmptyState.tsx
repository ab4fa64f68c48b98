import { FileText } from "lucide-react";

/** The start-up screen, shown while the page has no library. */
export function EmptyState({ busy, onRetry }: { busy: boolean; onRetry: () => void }) {
  return (
    <section className="empty-state">
      <FileText size={25} aria-hidden="true" />
      <h2>{busy ? "Opening your library" : "Could not open your library"}</h2>
      <p>Existing data is never replaced when opening fails.</p>
      {!busy && (
        <div className="empty-actions">
          <button type="button" className="text-button" onClick={onRetry}>
            Retry opening library
          </button>
        </div>
      )}
    </section>
  );
}

import { FileText } from "lucide-react";
import { useUpdateOffer } from "../update/updates_context";

interface Props {
  /** The first load has not answered yet, or a load runs. */
  opening: boolean;
  onRetry: () => void;
  onUpdate: () => void;
}

/** The start-up screen, shown while the page has no library. */
export function EmptyState({ opening, onRetry, onUpdate }: Props) {
  const offer = useUpdateOffer();
  return (
    <section className="empty-state">
      <FileText size={25} aria-hidden="true" />
      <h2>{opening ? "Opening your library" : "Could not open your library"}</h2>
      <p>Existing data is never replaced when opening fails.</p>
      {!opening && (
        <div className="empty-actions">
          <button type="button" className="text-button" onClick={onRetry}>
            Retry opening library
          </button>
          {offer && (
            <button type="button" className="solid-button" disabled={offer.installing} onClick={onUpdate}>
              Update to v{offer.version}
            </button>
          )}
        </div>
      )}
    </section>
  );
}

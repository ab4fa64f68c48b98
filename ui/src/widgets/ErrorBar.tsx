import { X } from "lucide-react";
import { IconButton } from "./IconButton";

/** The page's one error text, with a button that clears it. */
export function ErrorBar({ error, onDismiss }: { error: string; onDismiss: () => void }) {
  if (!error) return null;
  return (
    <div className="error-message" role="alert">
      <span>{error}</span>
      <IconButton label="Dismiss error" onClick={onDismiss}>
        <X size={13} />
      </IconButton>
    </div>
  );
}

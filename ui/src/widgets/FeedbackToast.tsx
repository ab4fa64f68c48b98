import { Check } from "lucide-react";

/** The confirmation toast; give it the toast's id as key so each new toast animates anew. */
export function FeedbackToast({ message }: { message: string }) {
  return (
    <div className="feedback-toast" role="status">
      <span className="feedback-toast-icon" aria-hidden="true">
        <Check size={14} strokeWidth={2.5} />
      </span>
      <span>{message}</span>
    </div>
  );
}

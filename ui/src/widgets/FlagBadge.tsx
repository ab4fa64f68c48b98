import { Star } from "lucide-react";

/** The star of a flagged prompt or option. */
export function FlagBadge({ label = "Flagged" }: { label?: string }) {
  return <Star className="flag-badge" size={11} fill="currentColor" role="img" aria-label={label} />;
}

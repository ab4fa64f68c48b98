import { FileText } from "lucide-react";
import { promptTypeIcons } from "./prompt_type_icons";

/** A prompt type's icon; a key the table does not hold draws the general one. */
export function PromptTypeIcon({ icon, size = 12 }: { icon: string; size?: number }) {
  const Icon = promptTypeIcons.find((entry) => entry.key === icon)?.icon ?? FileText;
  return <Icon size={size} aria-hidden="true" />;
}

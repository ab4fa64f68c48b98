import type { PromptType } from "../state/library_types";
import { PromptTypeIcon } from "./PromptTypeIcon";
import type { SelectOption } from "./SelectMenu";

/** The choices of a prompt type menu: "No type", then each type with its icon. */
export const promptTypeOptions = (promptTypes: readonly PromptType[]): SelectOption[] => [
  { value: "none", label: "No type" },
  ...promptTypes.map((type) => ({ value: type.id, label: type.name, icon: <PromptTypeIcon icon={type.icon} size={14} /> })),
];

// The bank and type filters and the arrangement mark, shared by both views.
import type { Id, LibrarySnapshot, Preferences } from "../state/library_types";
import type { SelectOption } from "../widgets/SelectMenu";

export function bankFilterOptions(snapshot: LibrarySnapshot): SelectOption[] {
  const all = snapshot.banks.reduce((sum, bank) => sum + bank.promptCount, 0);
  return [
    { value: "all", label: "All banks", meta: String(all) },
    ...snapshot.banks.map((bank) => ({ value: bank.id, label: bank.name, meta: String(bank.promptCount) })),
  ];
}

export const arrangementActive = ({ groupBy, orderBy }: Preferences): boolean => groupBy !== null || orderBy !== "date";

/** The type selection after a click on a type (or "all"): the whole new list to send. */
export function toggledTypeIds(current: readonly Id[], value: Id | "all" | string): Id[] {
  if (value === "all") return [];
  const id = Number(value);
  return current.includes(id) ? current.filter((other) => other !== id) : [...current, id];
}

// The labels of the stored arrangement, shown by the arrange dialog and the views.
import type { GroupBy, OrderBy, Preferences } from "../state/library_types";

export const groupLabels: readonly { value: "none" | "type"; label: string }[] = [
  { value: "none", label: "No groups" },
  { value: "type", label: "Type" },
];

export const orderLabels: readonly { value: OrderBy; label: string }[] = [
  { value: "date", label: "Date added" },
  { value: "recent", label: "Recently copied" },
  { value: "usage", label: "Most used" },
  { value: "name", label: "Name" },
];

export const groupLabel = (groupBy: GroupBy): string => (groupBy === null ? "No groups" : "Type");

export const orderLabel = (orderBy: OrderBy): string =>
  orderLabels.find((entry) => entry.value === orderBy)!.label;

export const arrangementLabel = ({ groupBy, orderBy }: Preferences): string =>
  `${groupLabel(groupBy)} · ${orderLabel(orderBy)}`;

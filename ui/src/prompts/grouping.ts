// Grouping a list of prompts by their type: the types' groups in the types' order, then "No type".
import type { GroupBy, Prompt, PromptType } from "../state/library_types";

export interface PromptGroup {
  key: string;
  label: string;
  prompts: Prompt[];
}

export function groupPrompts(prompts: readonly Prompt[], groupBy: Exclude<GroupBy, null>, promptTypes: readonly PromptType[]): PromptGroup[] {
  const rank = new Map(promptTypes.map((type, index) => [type.id, index]));
  const groups = new Map<string, PromptGroup & { rank: number }>();
  for (const prompt of prompts) {
    const typeRank = prompt.promptTypeId === null ? undefined : rank.get(prompt.promptTypeId);
    const type = typeRank === undefined ? undefined : promptTypes[typeRank];
    const id = type ? String(type.id) : "none";
    let group = groups.get(id);
    if (!group) {
      group = { key: `${groupBy}:${id}`, label: type?.name ?? "No type", prompts: [], rank: typeRank ?? promptTypes.length };
      groups.set(id, group);
    }
    group.prompts.push(prompt);
  }
  return [...groups.values()].sort((a, b) => a.rank - b.rank).map(({ key, label, prompts: members }) => ({ key, label, prompts: members }));
}

// The ticked prompts of the Manage list, each held with its creation time as it was ticked: a
// prompt that another program makes under the id of a deleted one is not the one ticked.
import type { Id, LibrarySnapshot, Prompt, PromptsShown } from "./library_types";

export type Ticks = ReadonlyMap<Id, string>;

export const noTicks: Ticks = new Map();

export const ticksOf = (prompts: readonly Pick<Prompt, "id" | "createdAt">[]): Ticks =>
  new Map(prompts.map((prompt) => [prompt.id, prompt.createdAt]));

export const isTicked = (ticks: Ticks, prompt: Pick<Prompt, "id" | "createdAt">): boolean =>
  ticks.get(prompt.id) === prompt.createdAt;

/** The ticks without those whose id the snapshot now gives a prompt made later; the same object
 *  when none goes. */
export function ticksFollowing(ticks: Ticks, snapshot: LibrarySnapshot): Ticks {
  if (ticks.size === 0) return ticks;
  const gone = snapshot.prompts.filter((prompt) => ticks.has(prompt.id) && !isTicked(ticks, prompt));
  if (gone.length === 0) return ticks;
  const kept = new Map(ticks);
  for (const prompt of gone) kept.delete(prompt.id);
  return kept;
}

/** The prompts as a change names them. */
export const shownPrompts = (prompts: readonly Pick<Prompt, "id" | "createdAt">[]): PromptsShown => ({
  ids: prompts.map((prompt) => prompt.id),
  createdAt: prompts.map((prompt) => prompt.createdAt),
});

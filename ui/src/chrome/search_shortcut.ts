// Control+K (Command+K) focuses the search field of the current view.
import type { Page } from "../state/page";
import { anyDialogOpen, viewOf, type PageState } from "../state/page_state";
import { focusByInput } from "../widgets/focus_by_input";

type KeyPress = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">;

export const isSearchShortcut = (event: KeyPress): boolean =>
  (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k" && !event.altKey && !event.shiftKey;

export const searchShortcutActs = (state: PageState): boolean =>
  (viewOf(state) === "use" || state.promptEditor === null) && !anyDialogOpen(state);

export function onSearchShortcut(page: Page, event: KeyboardEvent): void {
  if (event.isComposing || !isSearchShortcut(event) || !searchShortcutActs(page.get())) return;
  event.preventDefault();
  page.elements.menu?.hidePopover?.();
  focusByInput(page.elements.search);
}

// How components reach the page's controller and its state.
import { createContext, useContext, useState, useSyncExternalStore } from "react";
import type { Page } from "./page";
import { promptEditorUnsaved, type PageState } from "./page_state";

export const PageContext = createContext<Page | null>(null);

export function usePage(): Page {
  const page = useContext(PageContext);
  if (!page) throw new Error("usePage outside the page");
  return page;
}

/** The page's current state; the component renders again whenever it changes. */
export function usePageState(): PageState {
  const page = usePage();
  return useSyncExternalStore(page.store.subscribe, page.store.get);
}

/** Whether the two states differ at most in the open prompt's draft, and not in which prompt is
 *  open or whether it is unsaved. */
function sameAroundEditor(shown: PageState, next: PageState): boolean {
  for (const key of Object.keys(next) as (keyof PageState)[]) {
    if (key !== "promptEditor" && shown[key] !== next[key]) return false;
  }
  const [before, after] = [shown.promptEditor, next.promptEditor];
  if (before === after) return true;
  return (
    before !== null &&
    after !== null &&
    before.original === after.original &&
    before.draft.id === after.draft.id &&
    promptEditorUnsaved(shown) === promptEditorUnsaved(next)
  );
}

/** The page's state for everything around the prompt editor. Typing in the editor does not
 *  render it again: the state it gives changes with the draft only when another prompt is
 *  opened or the draft turns unsaved or saved, so its `promptEditor.draft` may lag behind the
 *  editor's. Handlers read `page.get()` as everywhere. */
export function usePageStateAroundEditor(): PageState {
  const page = usePage();
  const [select] = useState(() => {
    let shown: PageState | null = null;
    return () => {
      const next = page.store.get();
      if (shown === null || !sameAroundEditor(shown, next)) shown = next;
      return shown;
    };
  });
  return useSyncExternalStore(page.store.subscribe, select);
}

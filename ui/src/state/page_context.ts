// How components reach the page's controller and its state.
import { createContext, useContext, useSyncExternalStore } from "react";
import type { Page } from "./page";
import type { PageState } from "./page_state";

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

// How components reach the page's controller; `usePageSlice` reads its state.
import { createContext, useContext } from "react";
import type { Page } from "./page";

export const PageContext = createContext<Page | null>(null);

export function usePage(): Page {
  const page = useContext(PageContext);
  if (!page) throw new Error("usePage outside the page");
  return page;
}

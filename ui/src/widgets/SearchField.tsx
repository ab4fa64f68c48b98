import { Search, X } from "lucide-react";
import { useCallback } from "react";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { focusByInput } from "./focus_by_input";

/** The one search field of both views, bound to the page's search text; the search shortcut
 *  focuses it. */
export function SearchField() {
  const page = usePage();
  const searchText = usePageSlice((s) => s.searchText);
  const register = useCallback((element: HTMLInputElement | null) => page.setElement("search", element), [page]);
  return (
    <label className="search-field">
      <Search size={15} aria-hidden="true" />
      <input
        ref={register}
        aria-label="Search prompts and tags"
        placeholder="Search names, text, tags"
        value={searchText}
        onChange={(event) => page.set({ searchText: event.target.value })}
      />
      {searchText !== "" && (
        <button
          type="button"
          className="search-clear"
          aria-label="Clear search"
          title="Clear search"
          onClick={() => {
            page.set({ searchText: "" });
            focusByInput(page.elements.search);
          }}
        >
          <X size={12} aria-hidden="true" />
        </button>
      )}
    </label>
  );
}

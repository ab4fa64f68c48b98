import { describe, expect, it } from "vitest";
import type { LibrarySnapshot } from "../state/library_types";
import { snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { toggleTypeFilter } from "./filter_actions";
import { bankFilterOptions, toggledTypeIds } from "./filters";

describe("toggledTypeIds", () => {
  it.each([
    [[], 4, [4]],
    [[4], "2", [4, 2]],
    [[4, 2], 4, [2]],
    [[4, 2], "2", [4]],
    [[4, 2], "all", []],
    [[], "all", []],
  ])("from %j with %j gives %j", (current, value, expected) => {
    expect(toggledTypeIds(current, value)).toEqual(expected);
  });
});

describe("toggleTypeFilter", () => {
  const library: LibrarySnapshot = snapshot("x", ["Work"], { promptTypeIds: [3] });

  it.each([
    [5, [3, 5]],
    [3, []],
    ["all", []],
  ])("sends the whole new selection for %j", async (value, promptTypeIds) => {
    const { page, sent } = await testPage({ snapshot: library });
    toggleTypeFilter(page, value);
    expect(sent).toEqual([{ type: "selectPromptTypes", promptTypeIds }]);
  });

  it("sends nothing without a library", async () => {
    const { page, sent } = await testPage({ snapshot: library });
    page.set({ snapshot: null });
    toggleTypeFilter(page, 5);
    expect(sent).toEqual([]);
  });
});

describe("bankFilterOptions", () => {
  it("starts with every bank's sum, then each bank with its count", () => {
    const library = snapshot("x", ["Work", "Home"]);
    library.banks[0].promptCount = 3;
    library.banks[1].promptCount = 1;
    expect(bankFilterOptions(library)).toEqual([
      { value: "all", label: "All banks", meta: "4" },
      { value: 1, label: "Work", meta: "3" },
      { value: 2, label: "Home", meta: "1" },
    ]);
    expect(bankFilterOptions(snapshot("x"))[0]).toEqual({ value: "all", label: "All banks", meta: "0" });
  });
});

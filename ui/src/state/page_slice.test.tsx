// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { PageContext } from "./page_context";
import { sameSlice, usePageSlice } from "./page_slice";
import { snapshot } from "./test_fixtures";
import { testPage } from "./test_page";

afterEach(cleanup);

describe("sameSlice", () => {
  const list = [1];
  it.each([
    [1, 1, true],
    ["a", "b", false],
    [NaN, NaN, true],
    [list, list, true],
    [[1], [1], false],
    [{ a: 1, b: list }, { a: 1, b: list }, true],
    [{ a: 1 }, { a: 1, b: undefined }, false],
    [{ a: 1, b: undefined }, { a: 1, c: undefined }, false],
    [{ a: { b: 1 } }, { a: { b: 1 } }, false],
    [null, {}, false],
  ])("%o and %o: %s", (a, b, same) => {
    expect(sameSlice(a, b)).toBe(same);
  });
});

describe("usePageSlice", () => {
  it("renders again only when its slice changes", async () => {
    const { page } = await testPage({ snapshot: snapshot("x") }, {}, false);
    const seen: string[] = [];
    function Shown() {
      const { busy, error } = usePageSlice((state) => ({ busy: state.busy, error: state.error }));
      seen.push(`${busy} ${error}`);
      return null;
    }
    render(
      <PageContext.Provider value={page}>
        <Shown />
      </PageContext.Provider>,
    );
    act(() => page.set({ searchText: "a" }));
    act(() => page.set({ error: "e" }));
    act(() => page.set({ toast: { id: 1, message: "m" }, error: "e" }));
    act(() => page.set({ busy: true }));
    expect(seen).toEqual(["false ", "false e", "true e"]);
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ManagementPromptList } from "../manage/ManagementPromptList";
import type { GroupBy, Prompt } from "../state/library_types";
import { prompt } from "../state/test_fixtures";
import { noTicks } from "../state/ticks";
import { PromptList } from "../use/PromptList";
import { estimatedRowsTop, rowSlots, rowsInView, wholeListRows, type ListView } from "./list_window";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// Rows of 50 px unless measured otherwise, 2 px apart.
const view = (top: number, bottom: number, rowsTop: [string, number][] = [], pitches: [number, number][] = []): ListView => ({
  top,
  bottom,
  rowsTop: new Map(rowsTop),
  pitches: new Map(pitches),
  assumed: 50,
  gap: 2,
});
const rows = (count: number) => Array.from({ length: count }, (_, index) => index + 1);

describe("rowsInView", () => {
  it.each([
    ["the window over the first rows", view(-1000, 300), 0, 100, { first: 0, end: 6, before: 0, after: 4700 }],
    ["a window further down", view(1000, 2000), 0, 100, { first: 20, end: 40, before: 1000, after: 3000 }],
    ["a window cutting a row keeps it", view(1010, 1990), 0, 100, { first: 20, end: 40, before: 1000, after: 3000 }],
    ["a group starting below the window", view(0, 1000), 1500, 10, { first: 0, end: 0, before: 0, after: 500 }],
    ["a group ending above the window", view(5000, 6000), 0, 10, { first: 10, end: 10, before: 500, after: 0 }],
    ["a group starting inside the window", view(0, 1000), 800, 10, { first: 0, end: 4, before: 0, after: 300 }],
    ["no rows", view(0, 1000), 0, 0, { first: 0, end: 0, before: 0, after: 0 }],
    [
      "measured rows take their own heights",
      view(150, 300, [], [[1, 100], [2, 120], [4, 10]]),
      0,
      6,
      { first: 1, end: 5, before: 100, after: 50 },
    ],
  ])("%s", (_, shown, rowsTop, count, expected) => {
    expect(rowsInView(shown, rowsTop, rows(count))).toEqual(expected);
  });
});

describe("rowSlots", () => {
  const spacer = (place: string, height: number) => ({ spacer: place, height });
  const shown = (first: number, end: number) => rows(end - first).map((row) => ({ row: first + row - 1 }));
  it.each([
    ["nothing kept", view(1000, 2000), null, [spacer("before", 1000), ...shown(20, 40), spacer("after", 3000)]],
    ["a kept row in the view", view(1000, 2000), 25, [spacer("before", 1000), ...shown(20, 40), spacer("after", 3000)]],
    ["a kept row of another group", view(1000, 2000), 500, [spacer("before", 1000), ...shown(20, 40), spacer("after", 3000)]],
    [
      "a kept row above the view",
      view(1000, 2000),
      4,
      [spacer("before", 150), { row: 3 }, spacer("between", 2 + 800), ...shown(20, 40), spacer("after", 3000)],
    ],
    [
      "a kept row below the view",
      view(1000, 2000),
      61,
      [spacer("before", 1000), ...shown(20, 40), spacer("between", 2 + 1000), { row: 60 }, spacer("after", 1950)],
    ],
    ["a kept row of a group outside the view", view(6000, 7000), 61, [spacer("before", 3000), { row: 60 }, spacer("after", 1950)]],
  ])("%s", (_, shownView, kept, expected) => {
    expect(rowSlots(shownView, 0, rows(100), kept)).toEqual(expected);
  });
});

describe("estimatedRowsTop", () => {
  it("places unmeasured groups after the ones before them, measured ones where they were seen", () => {
    const groups = [
      { key: "a", rows: [1, 2, 3] },
      { key: "b", rows: [4, 5] },
      { key: "c", rows: [6] },
    ];
    expect(estimatedRowsTop(view(0, 0), groups, 30)).toEqual([30, 30 + 150 + 30, 30 + 150 + 30 + 100 + 30]);
    expect(estimatedRowsTop(view(0, 0, [["b", 400]]), groups, 30)).toEqual([30, 400, 400 + 100 + 30]);
    expect(estimatedRowsTop(view(0, 0, [], [[2, 80]]), groups, 30)).toEqual([30, 30 + 180 + 30, 30 + 180 + 30 + 100 + 30]);
  });
});

const handlers = { onCopy: () => {}, onChoose: () => {}, onEdit: () => {}, onToggleExpanded: () => {}, onToggleGroup: () => {} };
const useList = (prompts: readonly Prompt[], groupBy: GroupBy = null, collapsed: string[] = []) => (
  <PromptList
    prompts={prompts}
    promptTypes={[{ id: 1, name: "Code", icon: "code-2" }]}
    groupBy={groupBy}
    collapsedGroups={new Set(collapsed)}
    sharedBlocks={[]}
    tagNames={new Map()}
    showParts={false}
    expandedPromptIds={new Set()}
    {...handlers}
  />
);
const manageList = (prompts: readonly Prompt[]) => (
  <ManagementPromptList
    prompts={prompts}
    banks={[]}
    promptTypes={[]}
    groupBy={null}
    selectedId={null}
    checkedIds={noTicks}
    onSelect={() => {}}
    onCheck={() => {}}
    locked={false}
  />
);
const prompts = (count: number, fields: Partial<Prompt> = {}) => rows(count).map((id) => prompt(id, fields));
// Half of them of the type Code: two groups.
const typed = (count: number) => rows(count).map((id) => prompt(id, { promptTypeId: id % 2 === 0 ? 1 : null }));

describe.each([
  ["the Use list", ".prompt-list", ".prompt-item", useList],
  ["the Manage list", ".management-prompt-list", ".management-prompt-item", manageList],
])("%s", (_, listSelector, rowSelector, list) => {
  const show = (element: ReactElement) => {
    const { container } = render(<section className="management-list">{element}</section>);
    const spacers = [...container.querySelectorAll<HTMLElement>(`${listSelector} div[aria-hidden]:not(${rowSelector} *)`)];
    return { rows: container.querySelectorAll(rowSelector), spacers, styled: container.querySelectorAll(`${listSelector} [style]`) };
  };

  it(`of ${wholeListRows} rows puts every row into the document, and no spacer`, () => {
    const { rows: shown, spacers, styled } = show(list(prompts(wholeListRows)));
    expect(shown).toHaveLength(250);
    expect(shown[249].textContent).toContain("Prompt 250");
    expect(spacers).toEqual([]);
    expect(document.querySelector("[data-rows-of]")).toBeNull();
    expect(styled).toHaveLength(0);
  });

  it("of one row more puts the rows near its top into the document, between spacers standing for the rest", () => {
    const { rows: shown, spacers } = show(list(prompts(wholeListRows + 1)));
    expect(shown.length).toBeGreaterThan(10);
    expect(shown.length).toBeLessThan(100);
    expect(shown[0].textContent).toContain("Prompt 1");
    expect(spacers.map((spacer) => [spacer.dataset.rowsOf, spacer.style.height])).toEqual([
      ["all", "0px"],
      [undefined, `${(251 - shown.length) * 53}px`],
    ]);
  });
});

describe("the Use list in groups", () => {
  it("counts the rows of its open groups together", () => {
    const { container, rerender } = render(useList(typed(400), "type", ["type:none"]));
    expect(container.querySelectorAll(".prompt-item")).toHaveLength(200);
    expect(container.querySelector("[data-rows-of]")).toBeNull();
    rerender(useList(typed(400), "type"));
    expect(container.querySelectorAll(".prompt-item").length).toBeLessThan(100);
    expect([...container.querySelectorAll<HTMLElement>("[data-rows-of]")].map((spacer) => spacer.dataset.rowsOf)).toEqual([
      "type:1",
      "type:none",
    ]);
  });
});

/**
 * Lays the flat Use list out as its stylesheet does, over a list 400 px high: rows of 52 px with
 * 1 px between two of them, spacers as tall as they are styled.
 */
function layOut(list: HTMLElement) {
  Object.defineProperty(list, "clientHeight", { value: 400 });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this === list) return new DOMRect(0, 0, 400, 400);
    let top = -list.scrollTop;
    for (const child of list.children) {
      const row = child.matches(".prompt-item");
      if (row && child.previousElementSibling?.matches(".prompt-item")) top += 1;
      const height = row ? 52 : parseFloat((child as HTMLElement).style.height);
      if (child.contains(this)) return new DOMRect(0, top, 400, height);
      top += height;
    }
    return new DOMRect();
  });
}

async function scroll(list: HTMLElement, top: number) {
  list.scrollTop = top;
  fireEvent.scroll(list);
  await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
}

describe("the row holding the focus", () => {
  it("stays in its place while the list is scrolled far from it, and back", async () => {
    const { container } = render(useList(prompts(500)));
    const list = container.querySelector<HTMLElement>(".prompt-list")!;
    layOut(list);
    await scroll(list, 0);
    const copy = screen.getByRole("button", { name: "Copy Prompt 3" });
    copy.focus();
    await scroll(list, 10000);
    expect(document.activeElement).toBe(copy);
    expect(copy.isConnected).toBe(true);
    // Where the whole list has it: two rows of 53 px above it.
    expect(copy.getBoundingClientRect().top).toBe(106 - 10000);
    const names = [...list.querySelectorAll(".prompt-copy")].map((button) => button.getAttribute("aria-label"));
    expect(names.slice(0, 3)).toEqual(["Copy Prompt 3", "Copy Prompt 170", "Copy Prompt 171"]);
    expect(screen.getByRole("button", { name: "Copy Prompt 170" }).getBoundingClientRect().top).toBe(169 * 53 - 10000);
    await scroll(list, 0);
    expect(document.activeElement).toBe(copy);
    expect(list.querySelectorAll("div[aria-hidden]:not(.prompt-item *)")).toHaveLength(2);
  });

  it("stays when it moves to the top of the list, far above the visible part", async () => {
    const shown = prompts(500);
    const { container, rerender } = render(useList(shown));
    const list = container.querySelector<HTMLElement>(".prompt-list")!;
    layOut(list);
    await scroll(list, 10000);
    const copy = screen.getByRole("button", { name: "Copy Prompt 200" });
    copy.focus();
    // What a copy does under the order "Recently copied".
    rerender(useList([shown[199], ...shown.slice(0, 199), ...shown.slice(200)]));
    expect(document.activeElement).toBe(copy);
    expect(copy.getBoundingClientRect().top).toBe(-10000);
    const next = list.querySelectorAll(".prompt-copy")[1];
    expect(next.getAttribute("aria-label")).toBe("Copy Prompt 169");
    expect(next.getBoundingClientRect().top).toBe(169 * 53 - 10000);
  });
});

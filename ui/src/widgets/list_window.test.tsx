// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ManagementPromptList } from "../manage/ManagementPromptList";
import { prompt } from "../state/test_fixtures";
import { estimatedRowsTop, rowsInView, type ListView } from "./list_window";

afterEach(cleanup);

// Rows of 50 px unless measured otherwise.
const view = (top: number, bottom: number, rowsTop: [string, number][] = [], pitches: [number, number][] = []): ListView => ({
  top,
  bottom,
  rowsTop: new Map(rowsTop),
  pitches: new Map(pitches),
  assumed: 50,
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

describe("a long Manage list", () => {
  it("puts the rows near its top into the document and stands spacers for the rest", () => {
    const prompts = Array.from({ length: 500 }, (_, index) => prompt(index + 1));
    const { container } = render(
      <section className="management-list">
        <ManagementPromptList
          prompts={prompts}
          banks={[]}
          promptTypes={[]}
          groupBy={null}
          selectedId={null}
          checkedIds={new Set()}
          onSelect={() => {}}
          onCheck={() => {}}
          locked={false}
        />
      </section>,
    );
    const rows = container.querySelectorAll(".management-prompt-item");
    expect(rows.length).toBeGreaterThan(10);
    expect(rows.length).toBeLessThan(100);
    expect(rows[0].textContent).toContain("Prompt 1");
    const [before, after] = [...container.querySelectorAll<HTMLElement>(".management-prompt-group > div[aria-hidden]")];
    expect(before.style.height).toBe("0px");
    expect(after.style.height).toBe(`${(500 - rows.length) * 53}px`);
  });
});

// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ManagementPromptList } from "../manage/ManagementPromptList";
import { prompt } from "../state/test_fixtures";
import { estimatedRowsTop, rowsInView, type ListView } from "./list_window";

afterEach(cleanup);

const view = (top: number, bottom: number, rowsTop: [string, number][] = []): ListView => ({
  top,
  bottom,
  pitch: 50,
  rowsTop: new Map(rowsTop),
});

describe("rowsInView", () => {
  it.each([
    ["the window over the first rows", view(-1000, 300), 0, 100, { first: 0, end: 6 }],
    ["a window further down", view(1000, 2000), 0, 100, { first: 20, end: 40 }],
    ["a window cutting a row keeps it", view(1010, 1990), 0, 100, { first: 20, end: 40 }],
    ["a group starting below the window", view(0, 1000), 1500, 10, { first: 0, end: 0 }],
    ["a group ending above the window", view(5000, 6000), 0, 10, { first: 10, end: 10 }],
    ["a group starting inside the window", view(0, 1000), 800, 10, { first: 0, end: 4 }],
    ["no rows", view(0, 1000), 0, 0, { first: 0, end: 0 }],
  ])("%s", (_, shown, rowsTop, count, expected) => {
    expect(rowsInView(shown, rowsTop, count)).toEqual(expected);
  });
});

describe("estimatedRowsTop", () => {
  it("places unmeasured groups after the ones before them, measured ones where they were seen", () => {
    const groups = [
      { key: "a", count: 3 },
      { key: "b", count: 2 },
      { key: "c", count: 1 },
    ];
    expect(estimatedRowsTop(view(0, 0), groups, 30)).toEqual([30, 30 + 150 + 30, 30 + 150 + 30 + 100 + 30]);
    expect(estimatedRowsTop(view(0, 0, [["b", 400]]), groups, 30)).toEqual([30, 400, 400 + 100 + 30]);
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

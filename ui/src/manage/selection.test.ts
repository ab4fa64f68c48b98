import { describe, expect, it } from "vitest";
import { prompt, snapshot } from "../state/test_fixtures";
import { ticksOf } from "../state/ticks";
import { checkedTags, checkedVisible, selectAllBox } from "./selection";
import { matchingTags, newTagName, tagNameToAdd } from "./tag_matching";

const prompts = [prompt(1, { tagIds: [12] }), prompt(2, { tagIds: [11, 12] }), prompt(3, { tagIds: [13] })];
/** The ticks on these prompts as the fixture makes them. */
const ticked = (ids: number[]) => ticksOf(ids.map((id) => prompt(id)));

const library = {
  ...snapshot("x"),
  prompts,
  tags: [
    { id: 11, name: "été", promptCount: 1 },
    { id: 12, name: "Draft", promptCount: 2 },
    { id: 13, name: "urgent", promptCount: 1 },
  ],
};

describe("the ticks the bulk actions act on", () => {
  const ids = (shown: readonly { id: number }[]) => shown.map((shownPrompt) => shownPrompt.id);

  it("counts only ticked prompts the list shows, in list order", () => {
    expect(ids(checkedVisible([prompts[2], prompts[0]], ticked([1, 2, 3])))).toEqual([3, 1]);
    expect(ids(checkedVisible([prompts[0]], ticked([2])))).toEqual([]);
  });

  it("counts no prompt made under the id of a ticked one after the tick", () => {
    const remade = prompt(2, { createdAt: "2026-02-01T00:00:00Z" });
    expect(ids(checkedVisible([prompts[0], remade], ticked([1, 2])))).toEqual([1]);
  });

  it.each([
    ["tags of ticked shown prompts, in library order", [prompts[0], prompts[1]], [2, 1], ["été", "Draft"]],
    ["none of a hidden ticked prompt", [prompts[0]], [3], []],
    ["none without tags", [prompt(4)], [4], []],
  ])("offers Untag %s", (_, visible, tickedIds, names) => {
    const checked = checkedVisible(visible, ticked(tickedIds));
    expect(checkedTags(library, checked).map((tag) => tag.name)).toEqual(names);
  });

  it.each([
    ["all shown ticked", prompts, [1, 2, 3, 9], false, false, { checked: true, disabled: false }],
    ["one of them unticked", prompts, [1, 2], false, false, { checked: false, disabled: false }],
    ["an empty list", [], [1], false, false, { checked: false, disabled: true }],
    ["the page busy", prompts, [], true, false, { checked: false, disabled: true }],
    ["an unsaved prompt open", prompts, [1, 2, 3], false, true, { checked: true, disabled: true }],
  ])("draws Select all with %s", (_, visible, tickedIds, busy, locked, box) => {
    expect(selectAllBox(visible, ticked(tickedIds), busy, locked)).toEqual(box);
  });
});

describe("tags in the Tag popover", () => {
  it.each([
    ["", ["été", "Draft", "urgent"]],
    ["  ", ["été", "Draft", "urgent"]],
    ["ÉT", ["été"]],
    [" dr ", ["Draft"]],
    ["x", []],
  ])("lists for %j: %j", (typed, names) => {
    expect(matchingTags(library.tags, typed).map((tag) => tag.name)).toEqual(names);
  });

  it.each([
    ["", null],
    [" new one ", "new one"],
    ["ÉTÉ", null],
    ["draft", null],
    ["drafts", "drafts"],
  ])("offers to create for %j: %j", (typed, name) => {
    expect(newTagName(library.tags, typed)).toBe(name);
  });

  it.each([
    ["ÉTÉ", "été"],
    [" DRAFT ", "Draft"],
    [" new ", "new"],
  ])("adds %j as %j", (typed, name) => {
    expect(tagNameToAdd(library.tags, typed)).toBe(name);
  });
});

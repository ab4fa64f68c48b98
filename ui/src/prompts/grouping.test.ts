import { describe, expect, it } from "vitest";
import { prompt } from "../state/test_fixtures";
import { groupPrompts } from "./grouping";

const types = [
  { id: 10, name: "Code", icon: "code-2" },
  { id: 20, name: "Writing", icon: "pen-line" },
  { id: 30, name: "Video", icon: "video" },
];

describe("groupPrompts", () => {
  it("follows the types' order, puts untyped and unknown types last as No type, and makes no empty group", () => {
    const prompts = [
      prompt(1, { promptTypeId: 20 }),
      prompt(2, { promptTypeId: null }),
      prompt(3, { promptTypeId: 10 }),
      prompt(4, { promptTypeId: 99 }),
      prompt(5, { promptTypeId: 20 }),
    ];
    const groups = groupPrompts(prompts, "type", types);
    expect(groups.map(({ key, label, prompts: members }) => [key, label, members.map((p) => p.id)])).toEqual([
      ["type:10", "Code", [3]],
      ["type:20", "Writing", [1, 5]],
      ["type:none", "No type", [2, 4]],
    ]);
  });

  it("makes no group without prompts, and only No type without types", () => {
    expect(groupPrompts([], "type", types)).toEqual([]);
    expect(groupPrompts([prompt(1, { promptTypeId: 10 })], "type", []).map((group) => group.key)).toEqual(["type:none"]);
  });
});

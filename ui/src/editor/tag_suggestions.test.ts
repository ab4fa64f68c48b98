import { describe, expect, it } from "vitest";
import { tagEntries, withTagAdded } from "./tag_suggestions";

const library = ["Work", "homework", "Wordy", "été", "mail", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"].map(
  (name, i) => ({ id: i + 1, name, promptCount: 1 }),
);
const names = (typed: string, value: string[] = []) =>
  tagEntries(typed, value, library).map((entry) => (entry.create ? `+${entry.name}` : entry.name));

describe("tagEntries", () => {
  it.each([
    ["the first 8 library tags not chosen, for nothing typed", "", ["mail"], ["Work", "homework", "Wordy", "été", "a1", "a2", "a3", "a4"]],
    ["those starting with the text first, each part in library order", "wor", [], ["Work", "Wordy", "homework", "+wor"]],
    ["any letter case", " ÉT ", [], ["été", "+ÉT"]],
    ["a create entry for a new name", "news", [], ["+news"]],
    ["no create entry for a library tag in another case", "WORK", [], ["Work", "homework"]],
    ["no create entry for a chosen name", "draft", ["Draft"], []],
    ["no chosen tags", "wor", ["work"], ["Wordy", "homework", "+wor"]],
  ])("lists %s", (_, typed, value, listed) => {
    expect(names(typed, value)).toEqual(listed);
  });
});

describe("withTagAdded", () => {
  it.each([
    ["the trimmed text", ["mail"], "  new one ", ["mail", "new one"]],
    ["a library tag in its own spelling", [], "WORK", ["Work"]],
    ["nothing for a name already there", ["Work"], "work", ["Work"]],
  ])("adds %s", (_, value, typed, added) => {
    expect(withTagAdded(value, typed, library)).toEqual(added);
  });

  it("gives the same list for a blank text", () => {
    const value = ["mail"];
    expect(withTagAdded(value, " \u3000", library)).toBe(value);
  });
});

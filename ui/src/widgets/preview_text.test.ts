import { describe, expect, it } from "vitest";
import { previewCharacters, previewText } from "./preview_text";

describe("previewText", () => {
  it.each([
    ["a short text whole", "Write the notes.", "Write the notes."],
    ["a text of the most characters whole", "a".repeat(previewCharacters), "a".repeat(previewCharacters)],
    ["a long text's start", "a".repeat(previewCharacters) + "b", "a".repeat(previewCharacters)],
    ["a long text's start without half a character", "a".repeat(previewCharacters - 1) + "😀b", "a".repeat(previewCharacters - 1)],
  ])("gives %s", (_, text, shown) => {
    expect(previewText(text)).toBe(shown);
  });
});

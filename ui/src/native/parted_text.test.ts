import { describe, expect, it } from "vitest";
import { follows, followedToEnd, following } from "./parted_text";

const parted = (...parts: string[]) => ({ parts, length: parts.join("").length });

describe("follows", () => {
  it.each([
    ["the same parts", ["abc", "def"], ["abc", "def"], true],
    ["other lengths of parts", ["ab", "cdef"], ["a", "bcd", "ef"], true],
    ["one part against many", ["abcdef"], ["ab", "c", "def"], true],
    ["a character changed", ["abc", "def"], ["abc", "dXf"], false],
    ["a character more", ["abc", "def"], ["abc", "defg"], false],
    ["a character less", ["abc", "def"], ["abc", "de"], undefined],
  ])("holds parts against a text: %s", (_, known, parts, same) => {
    const at = following(parted(...known));
    const all = parts.every((part) => follows(at, part));
    expect(all && followedToEnd(at)).toBe(same ?? false);
    expect(all).toBe(same ?? true);
  });
});

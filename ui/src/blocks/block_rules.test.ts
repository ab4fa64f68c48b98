import { describe, expect, it } from "vitest";
import { findMarkers, isValidBlockName, renameMarkers, sameKey, withoutKeyBreaks } from "./block_rules";

describe("isValidBlockName", () => {
  it.each([
    ["tone", true],
    ["  tone  ", true],
    ["a".repeat(40), true],
    ["a".repeat(41), false],
    ["😀".repeat(40), true], // 40 code points, 80 UTF-16 units
    [` ${"a".repeat(40)}\u3000`, true],
    ["", false],
    ["   ", false],
    ["\u0085\u00a0", false],
    ["a{b", false],
    ["a}b", false],
    ["a\nb", false],
    ["a\rb", false],
    ["\ufeff", true], // not white space to the library: a name of one character
  ])("%j: %s", (name, valid) => {
    expect(isValidBlockName(name)).toBe(valid);
  });
});

describe("sameKey", () => {
  it.each([
    ["Tone", "tone", true],
    [" tone\u0085", "TONE", true],
    ["ÉTÉ", "été", true],
    ["İ", "i̇", true], // full lower-casing, not the locale's
    ["tone", "tones", false],
    ["a b", "a  b", false],
    ["\ufefftone", "tone", false],
  ])("%j and %j: %s", (a, b, same) => {
    expect(sameKey(a, b)).toBe(same);
  });
});

describe("findMarkers", () => {
  it.each([
    ["no markers", "plain {text}", []],
    ["each key once, as first written, trimmed", "{{ Tone }} and {{tone}} then {{Length}}", ["Tone", "Length"]],
    ["an invalid inner text resumes after its braces", "{{a{{b}}", ["b"]],
    ["a line break inside is no marker", "{{a\nb}} {{c}}", ["c"]],
    ["blank inner text is no marker", "{{ }}{{}}", []],
    ["braces never overlap", "{{}}}", []],
    ["three braces are no marker", "{{{tone}}}", []],
    ["an unclosed marker ends the scan", "{{a}} {{b", ["a"]],
    ["41 characters are too long", `{{${"x".repeat(41)}}} {{y}}`, ["y"]],
  ])("%s", (_, text, keys) => {
    expect(findMarkers(text)).toEqual(keys);
  });

  it("finds the same keys in a text edited line by line as in a new one", () => {
    const edits: [string, string[]][] = [
      ["{{a}}\n{{b}}\n{{a}}", ["a", "b"]],
      ["{{a}}\n{{B}}{{c}}\n{{a}}", ["a", "B", "c"]],
      ["{{a\n{{B}}{{c}}\n{{a}}", ["B", "c", "a"]],
      ["{{a\n{{B}}{{c}}\n{{a}}\n{{b}}", ["B", "c", "a"]],
      ["{{a}}\n{{a}}", ["a"]],
    ];
    for (const [text, keys] of edits) {
      const found = findMarkers(text);
      expect(found).toEqual(keys);
      found.push("changed by its caller");
      expect(findMarkers(text)).toEqual(keys);
    }
  });
});

describe("renameMarkers", () => {
  it.each([
    ["every marker of the key, any spelling", "{{tone}} {{ TONE }} {{other}}", "tone", "voice", "{{voice}} {{voice}} {{other}}"],
    ["the innermost pair of three braces", "{{{tone}}}", "tone", "voice", "{{{voice}}}"],
    ["a change of letter case", "{{tone}}", "tone", "Tone", "{{Tone}}"],
    ["nothing else", "{tone} {{tones}} {{to\nne}}", "tone", "voice", "{tone} {{tones}} {{to\nne}}"],
  ])("rewrites %s", (_, text, from, to, renamed) => {
    expect(renameMarkers(text, from, to)).toBe(renamed);
  });
});

it("leaves braces and line breaks out of a typed name", () => {
  expect(withoutKeyBreaks("{{to}ne\r\n}")).toBe("tone");
});

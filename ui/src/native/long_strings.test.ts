import { describe, expect, it } from "vitest";
import { longString, placeLongStrings } from "./long_strings";

// The JSON text of strings with every kind of escape, between their quotes.
const texts = [
  JSON.stringify('a "quoted" \\ back\\slash\n\t\u0001 end').slice(1, -1),
  String.raw`\ud83d\ude00 \u00e4\u20AC \/ \b\f\r \\\\\" \\u0041`,
  "plain words and nothing else",
];

describe("longString", () => {
  it.each(texts)("gives what a whole parse gives, cut at any place: %s", (text) => {
    for (let cut = 0; cut <= text.length; cut++) {
      for (const width of [1, 2, 5]) {
        const string = longString();
        string.add(text.slice(0, cut));
        for (let at = cut; at < text.length; at += width) string.add(text.slice(at, at + width));
        expect(string.value()).toBe(JSON.parse(`"${text}"`));
      }
    }
  });

  it.each([
    ["an escape that does not exist", String.raw`a\x`],
    ["an escape cut short at the end", String.raw`a\u12`],
    ["a backslash at the end", "a\\"],
    ["a line break not escaped", "a\nb"],
  ])("refuses what a whole parse refuses: %s", (_, text) => {
    expect(() => JSON.parse(`"${text}"`)).toThrow();
    expect(() => {
      const string = longString();
      for (const character of text) string.add(character);
      string.value();
    }).toThrow();
  });
});

describe("placeLongStrings", () => {
  it("puts each string in its stand-in's place, a key __proto__ too", () => {
    const record = JSON.parse('{"a":"\\u00001","b":[{"c":"\\u00000"}],"__proto__":"\\u00002","d":"\\u00003x"}');
    expect(placeLongStrings(record, ["zero", "one", "two"])).toBe(true);
    expect(JSON.stringify(record)).toBe('{"a":"one","b":[{"c":"zero"}],"__proto__":"two","d":"\\u00003x"}');
  });

  it.each([
    ["a stand-in that is a key", '{"\\u00000":1}'],
    ["a stand-in found twice", '{"a":"\\u00000","b":"\\u00000"}'],
    ["a stand-in not found", '{"a":"x"}'],
  ])("answers false for %s", (_, json) => {
    expect(placeLongStrings(JSON.parse(json), ["zero"])).toBe(false);
  });
});

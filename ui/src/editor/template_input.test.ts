import { expect, it } from "vitest";
import { backdropChunks, backdropLines, markedPieces } from "./TemplateInput";

const shown = (text: string) => markedPieces(text).map((piece) => (piece.marker ? `[${piece.text}]` : piece.text)).join("");

it.each([
  ["plain text", "Hello {there}", "Hello {there}"],
  ["valid markers", "{{tone}}, {{ Length }}.", "[{{tone}}], [{{ Length }}]."],
  ["the inner pair of three braces", "{{{tone}}}", "{[{{tone}}]}"],
  ["no blank or too long name", `{{ }} {{${"x".repeat(41)}}}`, `{{ }} {{${"x".repeat(41)}}}`],
  ["no marker across a line break", "{{to\nne}} {{a}}", "{{to\nne}} [{{a}}]"],
])("marks %s", (_, text, marked) => {
  expect(shown(text)).toBe(marked);
});

it.each([
  ["one line", "abc", [["0:abc", "abc"]]],
  ["a final line break", "a\n", [["0:a", "a\n"], ["0:", ""]]],
  ["repeated lines", "x\n\nx\n", [["0:x", "x\n"], ["0:", "\n"], ["1:x", "x\n"], ["1:", ""]]],
])("cuts %s into keyed lines", (_, text, lines) => {
  expect(backdropLines(text).map((line) => [line.key, line.text])).toEqual(lines);
});

it("keeps the keys of the lines around a line put in", () => {
  const before = backdropLines("a\nb\n\nc").map((line) => line.key);
  const after = backdropLines("a\nnew\nb\n\nc").map((line) => line.key);
  expect(after.filter((key) => before.includes(key))).toEqual(before);
});

it.each([
  ["an empty text", 0, ""],
  ["130 lines", 130, "x"],
  ["64 lines and a final line break", 64, ""],
])("cuts %s into runs of 64 lines that make up the text", (_, breaks, last) => {
  const text = Array.from({ length: breaks }, (_, i) => `line ${i}\n`).join("") + last;
  const chunks = backdropChunks(text);
  expect(chunks.join("")).toBe(text);
  expect(chunks.map((chunk) => chunk.split("\n").length - 1)).toEqual(
    [...Array.from({ length: Math.floor(breaks / 64) }, () => 64), breaks % 64],
  );
});

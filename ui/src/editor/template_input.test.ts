import { expect, it } from "vitest";
import { markedPieces } from "./TemplateInput";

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

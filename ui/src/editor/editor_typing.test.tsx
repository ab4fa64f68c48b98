// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { App } from "../App";
import { ManagementPromptItem } from "../manage/ManagementPromptItem";
import { prompt, snapshot } from "../state/test_fixtures";
import { settle, testPage } from "../state/test_page";
import { openEditor } from "./open_editor";

vi.mock("../manage/ManagementPromptItem", async (original) => {
  const module = await original<typeof import("../manage/ManagementPromptItem")>();
  return { ManagementPromptItem: vi.fn(module.ManagementPromptItem) };
});

afterEach(cleanup);

it("renders no row of the Manage list again while the text is typed, once the draft is unsaved", async () => {
  const library = { ...snapshot("x", ["Work"], { viewMode: "manage" as const }), prompts: [prompt(1), prompt(2)] };
  const { page } = await testPage({ snapshot: library }, {}, false);
  render(<App page={page} />);
  await act(settle);
  await act(() => openEditor(page, library.prompts[0]));
  const area = screen.getByRole("textbox", { name: "Prompt text" });
  fireEvent.change(area, { target: { value: "Text 1 a" } });
  const rendered = vi.mocked(ManagementPromptItem).mock.calls.length;
  for (const typed of ["Text 1 ab", "Text 1 abc", "Text 1 abcd"]) fireEvent.change(area, { target: { value: typed } });
  expect((area as HTMLTextAreaElement).value).toBe("Text 1 abcd");
  expect(vi.mocked(ManagementPromptItem).mock.calls.length).toBe(rendered);
});

it("shows every key of a fast burst, in order, in a long text and its backdrop", async () => {
  const long = Array.from({ length: 2000 }, (_, n) => `Line ${n} with {{tone}} in it.`).join("\n");
  const library = { ...snapshot("x", ["Work"], { viewMode: "manage" as const }), prompts: [{ ...prompt(1), text: long }] };
  const { page } = await testPage({ snapshot: library }, {}, false);
  render(<App page={page} />);
  await act(settle);
  await act(() => openEditor(page, library.prompts[0]));
  const area = screen.getByRole<HTMLTextAreaElement>("textbox", { name: "Prompt text" });
  const backdrop = document.querySelector(".template-backdrop")!;
  let text = long;
  // Keys at the end, a line put in at the start, and keys in the middle, with no pause between.
  for (const edit of [
    ...[..."quick"].map((key) => (t: string) => t + key),
    (t: string) => `New first line\n${t}`,
    ...[..."fox"].map((key) => (t: string) => t.slice(0, 500) + key + t.slice(500)),
  ]) {
    text = edit(text);
    fireEvent.change(area, { target: { value: text } });
  }
  expect(area.value).toBe(text);
  expect(backdrop.textContent).toBe(`${text}\u200b`);
  expect(backdrop.querySelectorAll("mark")).toHaveLength(2000);
  expect(page.get().promptEditor?.draft.text).toBe(text);
});

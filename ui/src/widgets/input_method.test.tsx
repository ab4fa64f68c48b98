// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi, type Mock } from "vitest";
import { BlockKeyInput } from "../blocks/BlockKeyInput";
import { TagInput } from "../editor/TagInput";
import { AddTagPopover } from "../manage/AddTagPopover";

afterEach(cleanup);

/** Each field, and what it reports for an Enter after "nihon" is typed. */
const fields: Record<string, { show: (reported: Mock) => HTMLInputElement; report: unknown }> = {
  "the tag field": {
    show: (reported) => {
      render(<TagInput value={[]} libraryTags={[]} onChange={reported} />);
      return screen.getByRole("combobox", { name: "Add tag" }) as HTMLInputElement;
    },
    report: ["nihon"],
  },
  "a block's name": {
    show: (reported) => {
      const block = { id: 1, key: "tone", mode: "one" as const, shared: false, options: [] };
      render(<BlockKeyInput block={block} taken={() => false} onRename={reported} />);
      return screen.getByRole("textbox", { name: "Block name" }) as HTMLInputElement;
    },
    report: "nihon",
  },
  "the bulk Tag action's field": {
    show: (reported) => {
      render(<AddTagPopover tags={[]} disabled={false} onAdd={reported} />);
      return screen.getByPlaceholderText("Find or create a tag") as HTMLInputElement;
    },
    report: "nihon",
  },
};

it.each(
  Object.keys(fields).flatMap((name) => [
    [name, "leaves an Enter to an input method that composes", { isComposing: true }, false],
    [name, "leaves an Enter to an input method that commits", { keyCode: 229 }, false],
    [name, "takes its own Enter", {}, true],
  ] as const),
)("%s %s", (name, _, init, taken) => {
  const reported = vi.fn(async () => true);
  const field = fields[name].show(reported);
  fireEvent.change(field, { target: { value: "nihon" } });
  const notPrevented = fireEvent.keyDown(field, { key: "Enter", ...init });
  expect(notPrevented).toBe(!taken);
  expect(reported.mock.calls).toEqual(taken ? [[fields[name].report]] : []);
});

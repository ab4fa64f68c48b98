// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, expect, it } from "vitest";
import { TagInput } from "./TagInput";

afterEach(cleanup);

const libraryTags = ["Work", "homework", "mail"].map((name, i) => ({ id: i + 1, name, promptCount: 1 }));

function Tags({ initial = [] }: { initial?: string[] }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <TagInput value={value} libraryTags={libraryTags} onChange={setValue} />
      <output>{value.join("|")}</output>
    </>
  );
}

function setUp(initial?: string[]) {
  render(<Tags initial={initial} />);
  const field = screen.getByRole("combobox", { name: "Add tag" }) as HTMLInputElement;
  return { field, tags: () => screen.getByRole("status").textContent };
}

const options = () => screen.queryAllByRole("option").map((option) => option.textContent);
const active = () => screen.getAllByRole("option").find((option) => option.getAttribute("aria-selected") === "true")?.textContent;

it("adds the library's spelling of a name typed in another letter case on Enter", async () => {
  const { field, tags } = setUp();
  await userEvent.type(field, "WORK{Enter}");
  expect(tags()).toBe("Work");
  expect(field.value).toBe("");
});

it("adds the typed text on a comma instead of typing it, and on leaving the field", async () => {
  const { field, tags } = setUp();
  await userEvent.type(field, "news,");
  expect(options()).toEqual(["Work", "homework", "mail"]);
  expect(field.value).toBe("");
  await userEvent.type(field, " later ");
  fireEvent.blur(field);
  expect(tags()).toBe("news|later");
  expect(options()).toEqual([]);
});

it("keeps a field of only spaces as it is on leaving it", async () => {
  const { field, tags } = setUp();
  await userEvent.type(field, "   ");
  fireEvent.blur(field);
  expect(tags()).toBe("");
  expect(field.value).toBe("   ");
});

it("moves the active entry with the arrow keys, wrapping round, and adds it", async () => {
  const { field, tags } = setUp();
  await userEvent.type(field, "wor");
  expect(options()).toEqual(["Work", "homework", "Create “wor”"]);
  expect(active()).toBe("Work");
  await userEvent.keyboard("{ArrowUp}");
  expect(active()).toBe("Create “wor”");
  await userEvent.keyboard("{ArrowDown}{ArrowDown}{Enter}");
  expect(tags()).toBe("homework");
  expect(field.getAttribute("aria-expanded")).toBe("true");
});

it("removes the last tag with Backspace in the empty field, and a chip's tag with its button", async () => {
  const { field, tags } = setUp(["mail", "Work", "x"]);
  await userEvent.type(field, "a{Backspace}{Backspace}");
  expect(tags()).toBe("mail|Work");
  await userEvent.click(screen.getByRole("button", { name: "Remove tag mail" }));
  expect(tags()).toBe("Work");
  expect(field.placeholder).toBe("");
});

it("closes the list on Escape, and does nothing on Enter with nothing typed", async () => {
  const { field, tags } = setUp();
  await userEvent.click(field);
  expect(options()).toHaveLength(3);
  await userEvent.keyboard("{Escape}");
  expect(options()).toEqual([]);
  expect(field.getAttribute("aria-expanded")).toBe("false");
  await userEvent.keyboard("  {Enter}");
  expect(tags()).toBe("");
});

it("adds a suggestion pressed with the mouse and keeps the focus in the field", async () => {
  const { field, tags } = setUp();
  await userEvent.type(field, "ma");
  await userEvent.pointer({ keys: "[MouseLeft>]", target: screen.getByRole("option", { name: "mail" }) });
  expect(tags()).toBe("mail");
  expect(document.activeElement).toBe(field);
});

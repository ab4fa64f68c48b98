// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { TemplateInput } from "./TemplateInput";

afterEach(cleanup);

const typing = () => document.documentElement.dataset.typing !== undefined;

it.each([
  ["the pointer moves", () => fireEvent.pointerMove(window)],
  ["the wheel turns", () => fireEvent.wheel(window)],
  ["the text area is left", () => fireEvent.blur(screen.getByRole("textbox"))],
])("marks the page typing from a key until %s", (_, end) => {
  render(<TemplateInput value="" autoFocus={false} onChange={() => undefined} />);
  expect(typing()).toBe(false);
  fireEvent.change(screen.getByRole("textbox"), { target: { value: "a" } });
  expect(typing()).toBe(true);
  end();
  expect(typing()).toBe(false);
});

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Block } from "../state/library_types";
import { BlockItem } from "./BlockItem";
import { BlockKeyInput } from "./BlockKeyInput";
import { OptionList } from "./OptionList";

afterEach(cleanup);

const block = (fields: Partial<Block> = {}): Block => ({
  id: 1,
  key: "tone",
  mode: "one",
  shared: false,
  options: ["warm", "dry", "odd"].map((text, i) => ({ id: i + 1, name: i === 1 ? "Dry" : "", text, flagged: false })),
  ...fields,
});

function keyInput(taken: string[] = []) {
  const onRename = vi.fn();
  render(<BlockKeyInput block={block()} taken={(name) => taken.includes(name)} onRename={onRename} />);
  return { field: screen.getByRole("textbox", { name: "Block name" }) as HTMLInputElement, onRename };
}

describe("BlockKeyInput", () => {
  it.each([
    ["a new name", "voice", "voice"],
    ["the same name in other letter case", "Tone", "Tone"],
    ["a name with surrounding spaces, trimmed", "  voice ", "voice"],
  ])("reports %s on Enter", async (_, typed, name) => {
    const { field, onRename } = keyInput();
    await userEvent.clear(field);
    await userEvent.type(field, `${typed}{Enter}`);
    expect(onRename).toHaveBeenCalledExactlyOnceWith(name);
  });

  it.each([
    ["a taken name", "taken"],
    ["a blank name", "   "],
  ])("puts the key back for %s on leaving the field", async (_, typed) => {
    const { field, onRename } = keyInput(["taken"]);
    await userEvent.clear(field);
    await userEvent.type(field, typed);
    fireEvent.blur(field);
    expect(onRename).not.toHaveBeenCalled();
    expect(field.value).toBe("tone");
  });

  it("leaves braces and line breaks out, and keeps 40 characters of a paste", async () => {
    const { field } = keyInput();
    await userEvent.clear(field);
    await userEvent.type(field, "a{{b}}c");
    expect(field.value).toBe("abc");
    await userEvent.clear(field);
    await userEvent.paste("x".repeat(41));
    expect(field.value).toBe("x".repeat(40));
  });

  it("changes nothing for the key with a trailing space, and shows the space", async () => {
    const { field, onRename } = keyInput();
    await userEvent.type(field, " ");
    fireEvent.blur(field);
    expect(onRename).not.toHaveBeenCalled();
    expect(field.value).toBe("tone ");
  });

  it("goes back to the key on Escape without renaming", async () => {
    const { field, onRename } = keyInput();
    await userEvent.type(field, "s{Escape}");
    fireEvent.blur(field);
    expect(field.value).toBe("tone");
    expect(onRename).not.toHaveBeenCalled();
  });
});

/** An editable block whose reports are kept and shown again. */
function EditedBlock({ initial, onReport }: { initial: Block; onReport: (block: Block) => void }) {
  const [current, setCurrent] = useState(initial);
  return (
    <BlockItem
      block={current}
      open
      uses={null}
      taken={() => false}
      onToggle={() => undefined}
      onRename={() => undefined}
      onChange={(changed) => {
        onReport(changed);
        setCurrent(changed);
      }}
    />
  );
}

const texts = () => screen.getAllByRole("textbox", { name: /^Option \d text$/ }).map((area) => (area as HTMLTextAreaElement).value);

describe("the options of an open block", () => {
  it("moves an option with its grip's arrow keys, not past the ends, keeping the focus on it", async () => {
    const onReport = vi.fn();
    render(<EditedBlock initial={block()} onReport={onReport} />);
    screen.getByRole("button", { name: "Move option 1: drag, or use the arrow keys" }).focus();
    await userEvent.keyboard("{ArrowUp}");
    expect(onReport).not.toHaveBeenCalled();
    await userEvent.keyboard("{ArrowDown}{ArrowDown}");
    expect(texts()).toEqual(["dry", "odd", "warm"]);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Move option 3: drag, or use the arrow keys" }));
  });

  it("moves each option's row with it, and gives a block replaced with another number of options new rows", async () => {
    const area = (n: number) => screen.getByRole("textbox", { name: `Option ${n} text` });
    const { unmount } = render(<EditedBlock initial={block()} onReport={() => undefined} />);
    const warm = area(1);
    screen.getByRole("button", { name: "Move option 1: drag, or use the arrow keys" }).focus();
    await userEvent.keyboard("{ArrowDown}");
    expect(area(2)).toBe(warm);
    unmount();

    const { rerender } = render(<OptionList block={block()} onChange={() => undefined} />);
    const first = area(1);
    const edited = block().options.map((option) => ({ ...option, text: `${option.text}!` }));
    rerender(<OptionList block={block({ options: edited })} onChange={() => undefined} />);
    expect(area(1)).toBe(first);
    rerender(<OptionList block={block({ options: block().options.slice(1) })} onChange={() => undefined} />);
    expect(area(1)).not.toBe(first);
    expect(texts()).toEqual(["dry", "odd"]);
  });

  it("drags an option with the main button only, and stops once no button is held", () => {
    render(<EditedBlock initial={block()} onReport={() => undefined} />);
    const rows = () => [...document.querySelectorAll<HTMLElement>(".option-row")];
    rows().forEach((row, i) => (row.getBoundingClientRect = () => ({ top: i * 40, bottom: i * 40 + 40 }) as DOMRect));
    const grip = screen.getByRole("button", { name: "Move option 1: drag, or use the arrow keys" });
    const moveTo = (clientY: number, buttons: number) => fireEvent(window, new MouseEvent("pointermove", { clientY, buttons }));
    fireEvent.pointerDown(grip, { button: 2 });
    moveTo(100, 2);
    expect(texts()).toEqual(["warm", "dry", "odd"]);
    fireEvent.pointerDown(grip, { button: 0 });
    moveTo(50, 1);
    expect(texts()).toEqual(["dry", "warm", "odd"]);
    moveTo(100, 0);
    moveTo(100, 1);
    expect(texts()).toEqual(["dry", "warm", "odd"]);
    expect(rows().some((row) => row.dataset.dragging)).toBe(false);
  });

  it("switches three options to fixed and back, keeping the first text", async () => {
    const onReport = vi.fn();
    render(<EditedBlock initial={block()} onReport={onReport} />);
    await userEvent.click(screen.getByRole("button", { name: "Fixed" }));
    expect((screen.getByRole("textbox", { name: "Block text" }) as HTMLTextAreaElement).value).toBe("warm");
    await userEvent.click(screen.getByRole("button", { name: "One" }));
    expect(texts()).toEqual(["warm"]);
  });

  it("shows an empty block text as soon as a block without options turns fixed", async () => {
    render(<EditedBlock initial={block({ options: [] })} onReport={() => undefined} />);
    await userEvent.click(screen.getByRole("button", { name: "Fixed" }));
    expect((screen.getByRole("textbox", { name: "Block text" }) as HTMLTextAreaElement).value).toBe("");
  });

  it("puts the focus in a new option's text, so that typing fills that one option", async () => {
    render(<EditedBlock initial={block()} onReport={() => undefined} />);
    screen.getByRole("button", { name: "Add option" }).focus();
    await userEvent.keyboard(" ");
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Option 4 text" }));
    await userEvent.keyboard("calm and kind");
    expect(texts()).toEqual(["warm", "dry", "odd", "calm and kind"]);
  });

  it("adds, flags, edits and removes options, every other field of the block kept", async () => {
    const onReport = vi.fn();
    const shared = { ...block({ shared: true }), usedBy: [{ promptId: 3, label: "x" }] };
    render(<OptionList block={shared} onChange={onReport} />);
    await userEvent.click(screen.getByRole("button", { name: "Add option" }));
    expect(onReport.mock.lastCall![0]).toEqual({ ...shared, options: [...shared.options, { id: null, name: "", text: "", flagged: false }] });
    await userEvent.click(screen.getByRole("button", { name: "Flag option 2" }));
    expect(onReport.mock.lastCall![0].options[1].flagged).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Remove option 1" }));
    expect(onReport.mock.lastCall![0].options.map((o: { text: string }) => o.text)).toEqual(["dry", "odd"]);
  });
});

describe("a closed block", () => {
  it.each([
    ["its options' labels", block(), "Option 1 · Dry · Option 3"],
    ["no options", block({ options: [] }), "No options yet"],
    ["a fixed block's trimmed text", block({ mode: "fixed", options: [{ id: 1, name: "", text: "  hi \n", flagged: false }] }), "hi"],
    ["a blank fixed text", block({ mode: "fixed", options: [{ id: 1, name: "", text: " ", flagged: false }] }), "Empty"],
  ])("sums up %s", (_, shown, summary) => {
    const { container } = render(
      <BlockItem block={shown} open={false} uses={null} taken={() => false} onToggle={() => undefined} onChange={() => undefined} onRename={() => undefined} />,
    );
    expect(container.querySelector(".block-summary")!.textContent).toBe(summary);
  });

  it("tells an open shared block's users and offers no name field or Share", () => {
    render(
      <BlockItem block={block({ shared: true })} open uses={1} taken={() => false} onToggle={() => undefined} onChange={() => undefined} onRename={() => undefined} />,
    );
    expect(screen.getByTitle("Shared").textContent).toBe("tone by 1 prompt. Editing it here changes it everywhere.");
    expect(screen.queryByRole("textbox", { name: "Block name" })).toBeNull();
    expect(screen.queryByRole("button", { name: /Share/ })).toBeNull();
    expect(screen.getByRole("button", { name: "Close tone" }).getAttribute("aria-expanded")).toBe("true");
  });
});

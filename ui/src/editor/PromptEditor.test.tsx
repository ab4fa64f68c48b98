// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Page } from "../state/page";
import { PageContext } from "../state/page_context";
import type { Block, Change, Id, LibrarySnapshot, Preferences } from "../state/library_types";
import { prompt, snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { editDraft } from "./editor_actions";
import { openEditor } from "./open_editor";
import { PromptEditor } from "./PromptEditor";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const length: Block = {
  id: 4,
  key: "length",
  mode: "one",
  shared: false,
  options: [{ id: 41, name: "Short", text: "Keep it short.", flagged: false }],
};

const option = (id: Id, text: string) => ({ id, name: "", text, flagged: false });
const who: Block = { id: 5, key: "who", mode: "one", shared: false, options: [option(51, "my friend"), option(52, "everyone")] };
const place: Block = { id: 6, key: "place", mode: "fixed", shared: false, options: [option(61, "Lisbon")] };

function library(preferences: Partial<Preferences> = {}): LibrarySnapshot {
  return {
    ...snapshot("x", ["Work", "Home"], { viewMode: "manage", ...preferences }),
    sharedBlocks: [{ id: 10, key: "block2", mode: "one", shared: true, options: [], usedBy: [] }],
    prompts: [
      prompt(7, { name: "Reply", text: "{{length}}", blocks: [length], chosenOptionIds: [41], copyCount: 1 }),
      prompt(8, { name: "Greeting", text: "Hello {{who}}, from {{place}}.", blocks: [who, place] }),
      prompt(9, { name: "Essay", text: "Write {{block}}.", blocks: [{ ...who, id: 9, key: "block", mode: "many" }] }),
    ],
  };
}

/** The editor on a page showing the library, with the prompt (a new one without) open. */
async function showEditor(options: { preferences?: Partial<Preferences>; open?: Id; composeDraft?: Page["calls"]["composeDraft"] } = {}) {
  const shown = library(options.preferences);
  const { page, sent } = await testPage({ snapshot: shown }, options.composeDraft && { composeDraft: options.composeDraft });
  await openEditor(page, shown.prompts.find((p) => p.id === options.open));
  render(
    <PageContext.Provider value={page}>
      <PromptEditor />
    </PageContext.Provider>,
  );
  return { page, sent };
}

const textArea = () => screen.getByRole("textbox", { name: "Prompt text" }) as HTMLTextAreaElement;
const save = () => screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
const crumb = () => document.querySelector(".editor-crumb")!.textContent;
/** What the footer says the draft lacks, through Save's description. */
const lack = () => {
  const id = save().getAttribute("aria-describedby");
  return id === null ? null : document.getElementById(id)!.textContent;
};

describe("the prompt editor", () => {
  it("opens a new prompt without a bank that cannot be saved until a bank is chosen", async () => {
    await showEditor();
    expect(crumb()).toBe("No bankNew prompt");
    expect(screen.getByRole("button", { name: "Bank" }).textContent).toBe("Choose a bank");
    expect(document.activeElement).toBe(textArea());
    fireEvent.change(textArea(), { target: { value: "Hello" } });
    expect(save().disabled).toBe(true);
    fireEvent.click(screen.getByRole("option", { name: "Home", hidden: true }));
    expect(crumb()).toBe("HomeNew promptUnsaved changes");
    expect(save().disabled).toBe(false);
  });

  it.each([
    ["no bank", null, "{{who}}", [who], "Choose a bank before saving."],
    ["no text", 1, " \n ", [], "Enter some prompt text before saving."],
    ["an option without text", 1, "{{who}}", [{ ...who, options: [...who.options, option(53, " ")] }], "Enter some text for every block option."],
    ["a fixed block without exactly one text", 1, "{{place}}", [{ ...place, options: [] }], "A fixed block has exactly one text."],
    ["a fixed block without text", 1, "{{place}}", [{ ...place, options: [option(61, " ")] }], "Enter some text for every fixed block."],
    ["nothing", 1, "{{who}} {{place}}", [who, place], null],
  ])("says beside a disabled Save what the draft lacks: %s", async (_, bankId, text, blocks, lacks) => {
    const { page } = await showEditor({ preferences: { bankId } });
    act(() => editDraft(page, { text, blocks }));
    expect(lack()).toBe(lacks);
    expect(save().disabled).toBe(lacks !== null);
  });

  it("gives the text the focus again for a new prompt opened in place of an untouched one", async () => {
    const { page } = await showEditor();
    screen.getByRole("textbox", { name: "Name" }).focus();
    await act(() => openEditor(page));
    expect(document.activeElement).toBe(textArea());
  });

  it("opens a saved prompt with its copies, focused on its name, and marks it unsaved once edited", async () => {
    await showEditor({ open: 7 });
    expect(crumb()).toBe("WorkReply1 copy");
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Name" }));
    expect(screen.getByRole("button", { name: "Delete" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Flag prompt" }));
    expect(crumb()).toBe("WorkReplyUnsaved changes1 copy");
  });

  it("gives a marker without a block a new empty block, open, and lets it be saved", async () => {
    const { sent } = await showEditor({ preferences: { bankId: 1 } });
    fireEvent.change(textArea(), { target: { value: "Say it {{tone}}. {{{length}}}" } });
    const side = screen.getByRole("complementary", { name: "Blocks and preview" });
    expect(within(side).getByRole("tab", { name: /^Blocks/ }).querySelector(".tab-count")!.textContent).toBe("1");
    expect(within(side).getByRole("button", { name: "Close tone" }).getAttribute("aria-expanded")).toBe("true");
    expect([...document.querySelectorAll(".template-backdrop mark")].map((mark) => mark.textContent)).toEqual([
      "{{tone}}",
      "{{length}}",
    ]);
    await userEvent.click(save());
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", blocks: [{ id: null, key: "tone", options: [] }] });
  });

  it("inserts a new block's marker at the cursor, named past the names taken", async () => {
    await showEditor({ preferences: { bankId: 1 } });
    fireEvent.change(textArea(), { target: { value: "A {{block}} B" } });
    textArea().setSelectionRange(1, 1);
    const newBlock = screen.getByRole("option", { name: "New block", hidden: true });
    expect(newBlock.getAttribute("aria-selected")).toBe("false");
    fireEvent.click(newBlock);
    expect(textArea().value).toBe("A{{block3}} {{block}} B");
  });

  it("renames a block's markers and keeps the block open under its new name", async () => {
    await showEditor({ open: 7 });
    await userEvent.click(screen.getByRole("button", { name: /^length/ }));
    const name = screen.getByRole("textbox", { name: "Block name" });
    await userEvent.clear(name);
    await userEvent.type(name, "size{Enter}");
    expect(textArea().value).toBe("{{size}}");
    expect(screen.getByRole("button", { name: "Close size" })).toBeTruthy();
  });

  it("submits on Enter in the name field only while Save is enabled", async () => {
    const { sent } = await showEditor();
    await userEvent.type(screen.getByRole("textbox", { name: "Name" }), "Mail{Enter}");
    expect(sent).toEqual([]);
    fireEvent.change(textArea(), { target: { value: "Hi" } });
    fireEvent.click(screen.getByRole("option", { name: "Work", hidden: true }));
    await userEvent.type(screen.getByRole("textbox", { name: "Name" }), "{Enter}");
    expect(sent).toMatchObject([{ type: "savePrompt", name: "Mail", text: "Hi", bankId: 1 }]);
  });
});

describe("the block of a deleted marker", () => {
  const savedBlocks = async (sent: Change[]) => {
    await userEvent.click(save());
    return (sent.at(-1) as Extract<Change, { type: "savePrompt" }>).blocks;
  };

  it("does not take the place of a block renamed to its name", async () => {
    const { sent } = await showEditor({ open: 8 });
    fireEvent.change(textArea(), { target: { value: "Hello {{who}}, from ." } });
    await userEvent.click(screen.getByRole("button", { name: /^who/ }));
    const name = screen.getByRole("textbox", { name: "Block name" });
    await userEvent.clear(name);
    await userEvent.type(name, "place{Enter}");
    expect(textArea().value).toBe("Hello {{place}}, from .");
    expect(screen.getByRole("button", { name: "One" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("textbox", { name: "Option 2 text" })).toHaveProperty("value", "everyone");
    expect(await savedBlocks(sent)).toEqual([{ ...who, key: "place" }]);
  });

  it("does not come back for a new block inserted under its name", async () => {
    const { sent } = await showEditor({ open: 9 });
    fireEvent.change(textArea(), { target: { value: "Write ." } });
    fireEvent.click(screen.getByRole("option", { name: "New block", hidden: true }));
    expect(textArea().value).toBe("Write .{{block}}");
    expect(screen.getByRole("button", { name: "One" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.queryByRole("textbox", { name: "Option 1 text" })).toBeNull();
    expect(await savedBlocks(sent)).toEqual([{ id: null, key: "block", mode: "one", shared: false, options: [] }]);
  });

  it("comes back when its own marker is typed again", async () => {
    const { sent } = await showEditor({ open: 8 });
    fireEvent.change(textArea(), { target: { value: "Hello {{who}}." } });
    fireEvent.change(textArea(), { target: { value: "Hello {{who}}, from {{Place}}." } });
    expect(await savedBlocks(sent)).toEqual([who, place]);
  });
});

describe("the preview", () => {
  it("asks once, 150 ms after the last change, with the saved prompt's choices", async () => {
    const composeDraft = vi.fn(async (text: string) => `composed: ${text}`);
    await showEditor({ open: 7, composeDraft });
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("tab", { name: "Preview" }));
    expect(screen.queryByRole("button", { name: "Insert a block at the cursor" })).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(composeDraft).toHaveBeenCalledExactlyOnceWith("{{length}}", [length], [41]);
    expect(document.querySelector(".compose-preview")!.textContent).toBe("composed: {{length}}");

    composeDraft.mockClear();
    fireEvent.change(textArea(), { target: { value: "{{length}} a" } });
    await act(() => vi.advanceTimersByTimeAsync(100));
    fireEvent.change(textArea(), { target: { value: "{{length}} ab" } });
    await act(() => vi.advanceTimersByTimeAsync(149));
    expect(composeDraft).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(composeDraft).toHaveBeenCalledExactlyOnceWith("{{length}} ab", [length], [41]);
  });

  it("shows markup in the text and in the composed answer as text", async () => {
    const composeDraft = vi.fn(async () => "<img src=x onerror=alert(1)><b>bold</b>");
    await showEditor({ composeDraft });
    fireEvent.change(textArea(), { target: { value: "<b>x</b> {{<i>}}" } });
    const backdrop = document.querySelector(".template-backdrop")!;
    expect(backdrop.querySelectorAll("b, i")).toHaveLength(0);
    expect([...backdrop.querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(["{{<i>}}"]);
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("tab", { name: "Preview" }));
    await act(() => vi.advanceTimersByTimeAsync(150));
    const preview = document.querySelector(".compose-preview")!;
    expect(preview.textContent).toBe("<img src=x onerror=alert(1)><b>bold</b>");
    expect(preview.querySelectorAll("img, b")).toHaveLength(0);
  });

  it("shows nothing after a failure, and drops an answer that comes after the draft changed", async () => {
    let answer: (text: string) => void = () => undefined;
    const composeDraft = vi.fn(() => new Promise<string>((resolve) => (answer = resolve)));
    await showEditor({ composeDraft });
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("tab", { name: "Preview" }));
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(composeDraft).toHaveBeenCalledWith("", [], []);
    fireEvent.change(textArea(), { target: { value: "x" } });
    await act(async () => answer("late"));
    expect(document.querySelector(".compose-preview")!.textContent).toBe("");
    composeDraft.mockImplementationOnce(() => Promise.reject("no library"));
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(document.querySelector(".compose-preview")!.textContent).toBe("");
  });
});

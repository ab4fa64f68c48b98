// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { App } from "../App";
import type { PromptDraft } from "../state/editor_state";
import type { Change, LibrarySnapshot, SharedBlock } from "../state/library_types";
import type { PageState } from "../state/page_state";
import { prompt, snapshot } from "../state/test_fixtures";
import { settle, testPage } from "../state/test_page";
import { ticksOf } from "../state/ticks";
import { confirmRequestOf } from "../state/page_state";

afterEach(cleanup);

const tone: SharedBlock = {
  id: 4,
  key: "tone",
  mode: "one",
  shared: true,
  options: [{ id: 1, name: "", text: "warm", flagged: false }],
  usedBy: [
    { promptId: 1, label: "Prompt 1" },
    { promptId: 9, label: "Elsewhere" },
  ],
};
const library: LibrarySnapshot = {
  ...snapshot("x", ["Work"], { viewMode: "manage" }),
  prompts: [prompt(1), prompt(2)],
  sharedBlocks: [tone, { ...tone, id: 5, key: "unused", usedBy: [] }],
};

async function show(state: Partial<PageState>) {
  const { page, sent } = await testPage({ snapshot: library, ...state }, {}, false);
  render(<App page={page} />);
  await act(settle);
  return { page, sent };
}

const draft = (fields: Partial<PromptDraft> = {}): PromptDraft => ({
  id: 1,
  createdAt: prompt(1).createdAt,
  bankId: 1,
  promptTypeId: null,
  flagged: false,
  name: "Prompt 1",
  text: "Text 1",
  blocks: [],
  tagNames: [],
  tagIds: [],
  ...fields,
});
// Found by their names with plain selectors: role queries over the whole page are slow on a
// loaded machine.
const nameOf = (element: Element) => element.getAttribute("aria-label") ?? element.textContent ?? "";
function named<T extends Element>(selector: string, name: string | RegExp, root: ParentNode = document): T {
  const found = [...root.querySelectorAll<T>(selector)].filter((element) =>
    typeof name === "string" ? nameOf(element) === name : name.test(nameOf(element)),
  );
  expect(found, String(name)).toHaveLength(1);
  return found[0];
}
const button = (name: string | RegExp, root?: ParentNode) => named<HTMLButtonElement>("button", name, root);
const tab = (name: RegExp) => named<HTMLButtonElement>("[role=tab]", name);
const field = (name: string) => named<HTMLInputElement>("input", name);

describe("the Manage list while the open prompt is unsaved", () => {
  it("locks everything but the open row, the bar's links and Delete, and refuses bulk changes", async () => {
    const { page, sent } = await show({
      promptEditor: { draft: draft({ text: "typed" }), original: draft() },
      checkedPromptIds: ticksOf([prompt(2)]),
    });
    const boxes = [...document.querySelectorAll<HTMLInputElement>("input[type=checkbox]")];
    expect(boxes.map((box) => box.disabled)).toEqual([true, true, true]);
    const rows = [...document.querySelectorAll<HTMLButtonElement>(".management-prompt-row")];
    expect(rows.map((row) => [row.getAttribute("aria-pressed"), row.disabled])).toEqual([
      ["true", false],
      ["false", true],
    ]);
    expect(button("New prompt").disabled).toBe(true);
    expect(tab(/^Shared blocks/).disabled).toBe(true);
    expect(tab(/^Shared blocks/).title).toBe("Save or cancel your changes first");
    expect(button("Select all 2").disabled).toBe(false);

    fireEvent.click(button("Work", named("[role=listbox]", "Move selected prompts to bank")));
    await act(settle);
    expect(page.get().error).toBe("Save or discard the open prompt before changing several prompts.");
    expect(sent).toEqual([]);

    fireEvent.click(button("Delete", named("[role=toolbar]", "Bulk actions")));
    expect(confirmRequestOf(page.get())?.title).toBe("Delete 1 prompt?");
  });
});

describe("the filters and the bulk bar", () => {
  it("names every chosen type in the type filter's trigger and title, and marks them", async () => {
    const { sent } = await show({
      snapshot: {
        ...library,
        promptTypes: [
          { id: 1, name: "Code", icon: "code-2" },
          { id: 2, name: "Video", icon: "video" },
        ],
        preferences: { ...library.preferences, promptTypeIds: [2, 1] },
      },
    });
    const trigger = button("Type filter");
    expect([trigger.textContent, trigger.title]).toEqual(["Code, Video", "Code, Video"]);
    const menu = named("[role=listbox]", "Type filter");
    const marked = [...menu.querySelectorAll("[role=option]")].map((option) => option.getAttribute("aria-selected"));
    expect(marked).toEqual(["false", "true", "true"]);
    fireEvent.click(button("All types", menu));
    await act(settle);
    expect(sent).toEqual([{ type: "selectPromptTypes", promptTypeIds: [] }]);
  });

  it("offers Untag only for tags the ticked prompts carry, and Select all only while some are unticked", async () => {
    const tagged = {
      ...library,
      tags: [{ id: 7, name: "draft", promptCount: 1 }],
      prompts: [prompt(1, { tagIds: [7] }), prompt(2)],
    };
    const { page } = await show({ snapshot: tagged, checkedPromptIds: ticksOf([prompt(2)]) });
    expect(button("Remove a tag from selected prompts").disabled).toBe(true);
    act(() => page.set({ checkedPromptIds: ticksOf([prompt(1), prompt(2)]) }));
    expect(button("Remove a tag from selected prompts").disabled).toBe(false);
    expect(document.querySelector(".bulk-link")).toBeNull();
    expect((document.querySelector(".select-all-row input") as HTMLInputElement).checked).toBe(true);
  });

  it("names the ticked prompts by their creation time, and the bank and the tag by the names shown", async () => {
    const tagged = { ...library, tags: [{ id: 7, name: "draft", promptCount: 1 }], prompts: [prompt(1, { tagIds: [7] })] };
    const { sent } = await show({ snapshot: tagged, checkedPromptIds: ticksOf([prompt(1)]) });
    fireEvent.click(button("Work", named("[role=listbox]", "Move selected prompts to bank")));
    await act(settle);
    fireEvent.click(button("draft", named("[role=listbox]", "Remove a tag from selected prompts")));
    await act(settle);
    const createdAt = [prompt(1).createdAt];
    expect(sent.slice(-2)).toEqual([
      { type: "movePrompts", ids: [1], createdAt, bankId: 1, bankName: "Work" },
      { type: "untagPrompts", ids: [1], createdAt, tagId: 7, tagName: "draft" },
    ]);
  });
});

describe("an empty list", () => {
  it.each([
    ["a search of spaces", { searchText: " " }, [], "No prompts match these filters."],
    ["a type selected", {}, [3], "No prompts match these filters."],
    ["nothing narrowing it", {}, [], "No prompts in this bank yet."],
  ])("says so with %s", async (_, state, promptTypeIds, text) => {
    await show({ ...state, snapshot: { ...library, prompts: [], preferences: { ...library.preferences, promptTypeIds } } });
    expect(document.querySelector(".management-list-empty")!.textContent).toBe(text);
    expect((document.querySelector(".select-all-row input") as HTMLInputElement).disabled).toBe(true);
  });
});

describe("the shared block editor", () => {
  it("starts a new block unchanged, with Save off until the name is valid, and no Delete", async () => {
    await show({ manageTab: "blocks" });
    fireEvent.click(button("New shared block"));
    expect(screen.queryByText("Unsaved changes")).toBeNull();
    expect(document.querySelector(".danger-button")).toBeNull();
    const name = field("Block name");
    expect(document.activeElement).toBe(name);
    fireEvent.change(name, { target: { value: "  {mo}od\n" } });
    expect(name.value).toBe("  mood");
    expect(screen.getByText("Unsaved changes")).toBeTruthy();
    expect(button("Save").disabled).toBe(false);
    fireEvent.change(name, { target: { value: " " } });
    expect(button("Save").disabled).toBe(true);
  });

  it("says beside a disabled Save what the block lacks, its name first, and puts a new option's text in focus", async () => {
    await show({ manageTab: "blocks" });
    fireEvent.click(button("New shared block"));
    const lack = () => {
      const id = button("Save").getAttribute("aria-describedby");
      return id === null ? null : document.getElementById(id)!.textContent;
    };
    expect(lack()).toBe("Block names need 1 to 40 characters without braces.");
    fireEvent.change(field("Block name"), { target: { value: "mood" } });
    expect(lack()).toBeNull();
    expect(button("Save").disabled).toBe(false);
    fireEvent.click(button("Add option"));
    const text = named<HTMLTextAreaElement>("textarea", "Option 1 text");
    expect(document.activeElement).toBe(text);
    expect(lack()).toBe("Enter some text for every block option.");
    expect(button("Save").disabled).toBe(true);
    fireEvent.change(text, { target: { value: "calm" } });
    expect(lack()).toBeNull();
    fireEvent.click(button("Fixed"));
    fireEvent.change(named<HTMLTextAreaElement>("textarea", "Block text"), { target: { value: " " } });
    expect(lack()).toBe("Enter some text for every fixed block.");
  });

  it("gives the name the focus again when New replaces an untouched new block", async () => {
    await show({ manageTab: "blocks" });
    fireEvent.click(button("New shared block"));
    button("Cancel").focus();
    fireEvent.click(button("New shared block"));
    expect(document.activeElement).toBe(field("Block name"));
  });

  it.each([
    ["a new name", "mood", "Saving renames {{tone}} to {{mood}} in 2 prompts."],
    ["another letter case", "TONE", null],
  ])("hints at a rename to %s only when it renames", async (_, key, hint) => {
    await show({ manageTab: "blocks", sharedBlockEditor: { draft: tone, original: tone } });
    fireEvent.change(field("Block name"), { target: { value: key } });
    const shown = [...document.querySelectorAll(".shared-block-fields > .side-hint")].map((p) => p.textContent);
    expect(shown).toEqual(hint ? [hint] : []);
  });

  it("offers its users to open unless they lie outside the list or the draft is unsaved", async () => {
    await show({ manageTab: "blocks", sharedBlockEditor: { draft: tone, original: tone } });
    const users = () => [...document.querySelectorAll(".block-user")].map((user) => [user.tagName, user.getAttribute("title")]);
    expect(users()).toEqual([
      ["BUTTON", "Open this prompt"],
      ["SPAN", "Outside the current bank or type filter"],
    ]);
    const remove = button("Delete");
    expect([remove.disabled, remove.title]).toEqual([true, "Remove its marker from every prompt that uses it first"]);
    fireEvent.click(button("Any"));
    expect(users()[0][0]).toBe("SPAN");
    expect(button(/^unused/).disabled).toBe(true);
    expect(tab(/^Prompts/).disabled).toBe(true);
  });
});

describe("the prompt editor after an outside change", () => {
  it("shows the new version, and with unsaved work asks when both changed the name", async () => {
    let announce = () => undefined as void;
    let stored = library;
    const sent: Change[] = [];
    const storedName = () => stored.prompts[0].name;
    const { page } = await testPage(
      { snapshot: library },
      {
        fetchSnapshot: async () => stored,
        // The library stores nothing when the draft and the stored version both changed the
        // name the editor opened.
        sendChange: async (change) => {
          sent.push(change);
          const opened = change.type === "savePrompt" ? change.opened?.prompt : null;
          if (change.type === "savePrompt" && opened && opened.name !== storedName() && change.name !== opened.name) {
            const prompt = { ...opened, name: storedName() };
            const fields = [{ field: "name" as const, blockKey: null, blockId: null }];
            return { library: null, promptId: null, conflict: { fields, prompt, sharedBlocks: [] } };
          }
          return { library: stored, promptId: 1, conflict: null };
        },
        listen: async <T,>(event: string, handler: (payload: T) => void) => {
          if (event === "library-changed") announce = () => handler(null as T);
          return () => undefined;
        },
      },
      false,
    );
    render(<App page={page} />);
    await act(settle);
    fireEvent.click(button(/^Prompt 1/));
    const outside = async (name: string, told = true) => {
      stored = { ...library, prompts: [prompt(1, { name }), prompt(2)] };
      await act(async () => {
        if (told) announce();
        await settle();
      });
    };
    await outside("Renamed by an agent");
    expect(field("Name").value).toBe("Renamed by an agent");
    expect(document.querySelector(".unsaved-chip")).toBeNull();

    fireEvent.change(field("Name"), { target: { value: "Mine" } });
    // Stored just before Save: the page has not heard of it, the library asks.
    await outside("Renamed again", false);
    await act(async () => fireEvent.click(button("Save")));
    const dialog = named("dialog", /Save over the newer version\?/);
    expect(dialog.textContent).toContain("This prompt was changed outside the editor since you opened it.");
    const fields = named("dl", "Changed on both sides", dialog);
    const rows = [...fields.querySelectorAll(".conflict-field")].map((row) =>
      [row.querySelector("dt"), ...row.querySelectorAll(".conflict-value")].map((cell) => cell?.textContent),
    );
    expect(rows).toEqual([["Name", "StoredRenamed again", "YoursMine"]]);
    expect([document.activeElement, document.querySelector("[role=alert]")]).toEqual([button("Keep editing", dialog), null]);
    fireEvent.click(button("Keep editing", dialog));
    expect([document.querySelector("dialog"), field("Name").value]).toEqual([null, "Mine"]);
    // The answer stored nothing and does not repeat the library: the list shows the agent's
    // save once the watcher tells of it.
    expect(screen.queryAllByText("Renamed again")).toEqual([]);
    await outside("Renamed again");
    expect(screen.getAllByText("Renamed again").length).toBeGreaterThan(0);
    await act(async () => fireEvent.click(button("Save")));
    await act(async () => fireEvent.click(button("Save my version", named("dialog", /Save over/))));
    expect(sent.map((change) => change.type === "savePrompt" && [change.name, change.opened?.prompt?.name])).toEqual([
      ["Mine", "Renamed by an agent"],
      ["Mine", "Renamed by an agent"],
      ["Mine", "Renamed again"],
    ]);
    expect(document.querySelector("dialog")).toBeNull();
  });
});

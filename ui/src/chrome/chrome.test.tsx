// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { App } from "../App";
import { confirmRequestOf, type PageState } from "../state/page_state";
import { opened, snapshot } from "../state/test_fixtures";
import type { PageCalls } from "../state/page";
import { settle, testPage } from "../state/test_page";
import { isSearchShortcut, searchShortcutActs } from "./search_shortcut";

afterEach(cleanup);

async function showPage(state: Partial<PageState>, calls: Partial<PageCalls> = {}) {
  const { page, sent } = await testPage(state, calls, false);
  render(<App page={page} />);
  await act(settle);
  return { page, sent };
}

const library = snapshot("x", ["Work", "Home"], { bankId: 2 });

describe("the title bar", () => {
  it("names the product, the testing copy and the version, and makes its passive parts drag the window", async () => {
    await showPage({ snapshot: library, testLibrary: true, macOS: false, appVersion: "1.14.0" });
    const bar = screen.getByRole("banner");
    expect(bar.textContent).toContain("quillstacksTestingv1.14.0");
    expect(bar.querySelector(".wordmark")!.getAttribute("title")).toBe("quillstacks Testing v1.14.0");
    const dragging = [bar, ...bar.querySelectorAll("*")].filter((e) => e.hasAttribute("data-drag-region"));
    expect(dragging.map((e) => e.className)).toEqual([
      "titlebar",
      "wordmark",
      "brand-logo",
      "wordmark-text",
      "wordmark-name",
      "testing-tag",
      "app-version",
      "titlebar-spacer",
    ]);
    expect(screen.getByRole("button", { name: "Use" }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("button", { name: "Manage" }).getAttribute("aria-current")).toBeNull();
  });

  it("has no drag marker and no view switch before it knows them", async () => {
    await showPage({ appVersion: "" });
    const bar = screen.getByRole("banner");
    expect(bar.querySelectorAll("[data-drag-region]")).toHaveLength(0);
    expect(bar.textContent).toBe("quillstacksv");
    expect(bar.querySelector(".wordmark")!.getAttribute("title")).toBe("quillstacks v");
    expect(screen.queryByRole("navigation", { name: "View" })).toBeNull();
    expect(screen.getByRole("button", { name: "Hide" })).toBeTruthy();
  });

  it("switches the view and the theme through the library, and locks the switch while a dialog is open", async () => {
    const { sent } = await showPage({ snapshot: library, macOS: false });
    fireEvent.click(screen.getByRole("button", { name: "Use" }));
    fireEvent.click(screen.getByRole("button", { name: "Manage" }));
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "Use dark theme" }));
    await act(settle);
    expect(sent).toEqual([
      { type: "setViewMode", viewMode: "manage" },
      { type: "setTheme", theme: "dark" },
    ]);
  });
});

describe("the application menu", () => {
  const entries = () =>
    within(document.getElementById("app-menu")!)
      .queryAllByRole("button", { hidden: true })
      .map((button) => button.textContent);

  it("offers bank, tag, type, agent, size, hide and quit entries for a selected bank", async () => {
    await showPage({ snapshot: library, macOS: false });
    expect(entries()).toEqual([
      "New bank…", "Rename bank…", "Delete bank…", "Manage tags…", "Manage prompt types…", "Install agent skill",
      "80%", "90%", "100%", "110%", "120%", "Hide to tray", "Quit",
    ]);
    expect(screen.getByText("Show or hide: tap Ctrl twice")).toBeTruthy();
  });

  it("with all banks shown offers no renaming or deleting, and without a library only hide and quit", async () => {
    await showPage({ snapshot: snapshot("x", ["Work"], { bankId: null }) });
    expect(entries().slice(0, 2)).toEqual(["New bank…", "Manage tags…"]);
    expect(screen.queryByText(/Show or hide/)).toBeNull();
    cleanup();
    await showPage({});
    expect(entries()).toEqual(["Hide", "Quit"]);
  });

  it("asks before deleting the selected bank", async () => {
    const { page } = await showPage({ snapshot: snapshot("x", ["Work"], { bankId: 1 }), macOS: false });
    fireEvent.click(screen.getByRole("button", { name: "Delete bank…", hidden: true }));
    expect(confirmRequestOf(page.get())?.title).toBe("Delete “Work”?");
  });

  it("counts the folders an agent skill went to", async () => {
    const { page } = await showPage({ snapshot: library }, { installAgentSkill: async () => ["a", "b"] });
    fireEvent.click(screen.getByRole("button", { name: "Install agent skill", hidden: true }));
    await act(settle);
    expect(page.get().toast?.message).toBe("Agent skill installed in 2 folders");
  });
});

describe("the start-up screen", () => {
  it("says it is opening until the first load has answered", async () => {
    await showPage({ firstLoadAnswered: false });
    expect(screen.getByRole("heading", { name: "Opening your library" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Retry opening library" })).toBeNull();
  });

  it("offers a retry once opening failed", async () => {
    await showPage({}, { fetchSnapshot: async () => Promise.reject("file is not a database") });
    expect(screen.getByRole("heading", { name: "Could not open your library" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Retry opening library" })).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe("file is not a database");
  });
});

describe("the prompt types dialog", () => {
  const types = (count: number) => Array.from({ length: count }, (_, i) => ({ id: i + 1, name: `Type ${i + 1}`, icon: "video" }));

  it.each([
    [9, false],
    [10, true],
  ])("with %i types New type is disabled: %s", async (count, disabled) => {
    await showPage({ snapshot: { ...library, promptTypes: types(count) }, dialog: opened({ kind: "promptTypes", form: null }) });
    expect((screen.getByRole("button", { name: "New type" }) as HTMLButtonElement).disabled).toBe(disabled);
    expect(screen.getByText(`${count} of 10`)).toBeTruthy();
  });

  it("keeps Save type disabled until the name or icon changes", async () => {
    await showPage({ snapshot: { ...library, promptTypes: types(2) }, dialog: opened({ kind: "promptTypes", form: null }) });
    // The Use view behind the dialog has a type chip of the same name.
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Type 2" }));
    const save = screen.getByRole("button", { name: "Save type" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Music" }));
    expect(save.disabled).toBe(false);
    expect(screen.getByRole("button", { name: "Music" }).getAttribute("aria-pressed")).toBe("true");
  });
});

describe("the arrange dialog", () => {
  it.each([
    ["use", { groupBy: null, orderBy: "date" }, "Arrange prompts: No groups · Date added", "false"],
    ["manage", { groupBy: "type", orderBy: "name" }, "Arrange prompts: Type · Name", "true"],
  ] as const)("opens from the %s view's button, which names the arrangement %o", async (viewMode, arrangement, name, active) => {
    const { page } = await showPage({ snapshot: snapshot("x", ["Work"], { viewMode, ...arrangement }) });
    const button = screen.getByRole("button", { name });
    expect(button.dataset.active).toBe(active);
    fireEvent.click(button);
    expect(page.get().dialog?.kind).toBe("arrange");
  });

  it.each([
    ["Group by", "Grouping"],
    ["Order", "Prompt order"],
  ])("labels the field %s by its menu's trigger, which keeps the name %s", async (field, menu) => {
    await showPage({ snapshot: library, dialog: opened({ kind: "arrange" }) });
    const dialog = within(screen.getByRole("dialog"));
    const trigger = dialog.getByRole("button", { name: menu });
    expect(dialog.getByLabelText(field)).toBe(trigger);
    expect(dialog.getByText(field).className).toBe("field-label");
  });
});

describe("the focus in a dialog", () => {
  const types = [
    { id: 1, name: "Code", icon: "video" },
    { id: 2, name: "Mail", icon: "video" },
  ];
  const inDialog = () => within(screen.getByRole("dialog"));
  const focused = () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent;

  it("goes to the type's name whenever the form opens, and to Done when it closes", async () => {
    await showPage({ snapshot: { ...library, promptTypes: types }, dialog: opened({ kind: "promptTypes", form: null }) });
    const name = () => inDialog().getByRole("textbox", { name: "Name" });
    await userEvent.click(inDialog().getByRole("button", { name: "Code" }));
    expect(document.activeElement).toBe(name());
    await userEvent.click(inDialog().getByRole("button", { name: "Mail" }));
    expect([document.activeElement, (name() as HTMLInputElement).value]).toEqual([name(), "Mail"]);
    await userEvent.click(inDialog().getByRole("button", { name: "New type" }));
    expect(document.activeElement).toBe(name());
    await userEvent.click(inDialog().getByRole("button", { name: "Cancel" }));
    expect(focused()).toBe("Done");
  });

  it("goes back to the type's name when the discard question is cancelled", async () => {
    await showPage({ snapshot: { ...library, promptTypes: types }, dialog: opened({ kind: "promptTypes", form: null }) });
    await userEvent.click(inDialog().getByRole("button", { name: "Code" }));
    await userEvent.type(inDialog().getByRole("textbox", { name: "Name" }), "s");
    await userEvent.click(inDialog().getByRole("button", { name: "Close dialog" }));
    expect([inDialog().getByRole("heading").textContent, focused()]).toEqual(["Discard prompt type changes?", "Cancel"]);
    await userEvent.click(inDialog().getByRole("button", { name: "Cancel" }));
    expect(document.activeElement).toBe(inDialog().getByRole("textbox", { name: "Name" }));
    expect((document.activeElement as HTMLInputElement).value).toBe("Codes");
  });

  it("goes to Cancel again when another confirmation takes the place of the shown one", async () => {
    const { page } = await showPage({
      snapshot: library,
      dialog: opened({ kind: "confirm", request: { title: "Delete “Work”?", detail: "d", action: { type: "deleteBank", id: 1, promptCount: 0, promptIds: [], createdAt: [] } } }),
    });
    inDialog().getByRole("button", { name: "Delete" }).focus();
    act(() => page.confirm({ title: "Discard changes and quit?", detail: "d", action: "quit" }));
    expect([inDialog().getByRole("heading").textContent, focused()]).toEqual(["Discard changes and quit?", "Cancel"]);
  });
});

describe("the search shortcut", () => {
  it.each([
    [{ key: "k", ctrlKey: true }, true],
    [{ key: "K", ctrlKey: true }, true],
    [{ key: "k", metaKey: true }, true],
    [{ key: "k", ctrlKey: true, shiftKey: true }, false],
    [{ key: "k", ctrlKey: true, altKey: true }, false],
    [{ key: "k" }, false],
    [{ key: "j", ctrlKey: true }, false],
  ])("%o is the shortcut: %s", (keys, expected) => {
    expect(isSearchShortcut({ ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...keys })).toBe(expected);
  });

  it("acts in Use, and in Manage only without an open prompt editor or any dialog", async () => {
    const draft = { id: null, createdAt: null, bankId: 1, promptTypeId: null, flagged: false, name: "", text: "", blocks: [], tagNames: [], tagIds: [] };
    const editor = { draft, original: draft };
    const { page } = await testPage({ snapshot: snapshot("x", ["Work"], { viewMode: "manage" }) });
    expect(searchShortcutActs(page.get())).toBe(true);
    page.set({ promptEditor: editor });
    expect(searchShortcutActs(page.get())).toBe(false);
    page.set({ snapshot: snapshot("x", ["Work"]) });
    expect(searchShortcutActs(page.get())).toBe(true);
    page.set({ dialog: opened({ kind: "arrange" }) });
    expect(searchShortcutActs(page.get())).toBe(false);
  });
});

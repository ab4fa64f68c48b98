import { describe, expect, it } from "vitest";
import {
  anyDialogOpen,
  hasUnsavedWork,
  hideLabel,
  initialPageState,
  scaleOf,
  selectedBank,
  themeOf,
  viewOf,
  type PageState,
} from "./page_state";
import { snapshot } from "./test_fixtures";

const state = (change: Partial<PageState>): PageState => ({ ...initialPageState, ...change });

describe("values derived from the page state", () => {
  it("takes theme, scale and view from the preferences, with start values without a library", () => {
    expect([themeOf(initialPageState), scaleOf(initialPageState), viewOf(initialPageState)]).toEqual(["light", 100, "use"]);
    const s = state({ snapshot: snapshot("x", [], { theme: "dark", interfaceScale: 120, viewMode: "manage" }) });
    expect([themeOf(s), scaleOf(s), viewOf(s)]).toEqual(["dark", 120, "manage"]);
  });

  it("finds the selected bank, and none while all banks are shown", () => {
    expect(selectedBank(state({ snapshot: snapshot("x", ["Work", "Home"], { bankId: 2 }) }))?.name).toBe("Home");
    expect(selectedBank(state({ snapshot: snapshot("x", ["Work"], { bankId: null }) }))).toBeUndefined();
    expect(selectedBank(initialPageState)).toBeUndefined();
  });

  it.each([
    [undefined, "Hide"],
    [true, "Hide to menu bar"],
    [false, "Hide to tray"],
  ])("labels hiding with macOS %s as %s", (macOS, label) => {
    expect(hideLabel(state({ macOS }))).toBe(label);
  });

  const nameDialog = { kind: "bank" as const, id: 1, name: "Work", originalName: "Work" };
  const form = { id: null, name: "", icon: "file-text", originalName: "", originalIcon: "file-text" };
  it.each([
    ["nothing open", {}, false],
    ["an unchanged name dialog", { nameDialog }, false],
    ["a renamed bank", { nameDialog: { ...nameDialog, name: "Work 2" } }, true],
    ["an unchanged type form", { promptTypeForm: form }, false],
    ["a type form with a name", { promptTypeForm: { ...form, name: "Code" } }, true],
    ["a type form with another icon", { promptTypeForm: { ...form, icon: "video" } }, true],
  ])("counts %s as unsaved: %s", (_, change, unsaved) => {
    expect(hasUnsavedWork(state(change))).toBe(unsaved);
  });

  it.each([
    [{}, false],
    [{ confirmRequest: { title: "t", detail: "d", action: "quit" as const } }, true],
    [{ nameDialog }, true],
    [{ tagsDialogOpen: true }, true],
    [{ promptTypesDialogOpen: true }, true],
    [{ arrangeDialogOpen: true }, true],
    [{ updatesDialogOpen: true }, true],
  ])("tells whether a dialog is open: %o", (change, open) => {
    expect(anyDialogOpen(state(change))).toBe(open);
  });
});

import { describe, expect, it } from "vitest";
import {
  anyDialogOpen,
  hasUnsavedWork,
  hideLabel,
  menuLocked,
  initialPageState,
  scaleOf,
  selectedBank,
  themeOf,
  viewOf,
  type PageState,
} from "./page_state";
import { opened, snapshot } from "./test_fixtures";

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

  const name = { kind: "name" as const, form: { target: "bank" as const, id: 1, name: "Work", originalName: "Work" } };
  const renamed = { ...name, form: { ...name.form, name: "Work 2" } };
  const form = { id: null, name: "", icon: "file-text", originalName: "", originalIcon: "file-text" };
  const types = (change: Partial<typeof form> = {}) => ({ kind: "promptTypes" as const, form: { ...form, ...change } });
  const quit = { kind: "confirm" as const, request: { title: "t", detail: "d", action: "quit" as const } };
  it.each([
    ["nothing open", opened(), false],
    ["an unchanged name dialog", opened(name), false],
    ["a renamed bank", opened(renamed), true],
    ["a renamed bank behind a confirmation", opened(renamed, quit), true],
    ["an unchanged type form", opened(types()), false],
    ["a type form with a name", opened(types({ name: "Code" })), true],
    ["a type form with another icon", opened(types({ icon: "video" })), true],
  ])("counts %s as unsaved: %s", (_, dialog, unsaved) => {
    expect(hasUnsavedWork(state({ dialog }))).toBe(unsaved);
  });

  it.each([
    [opened(), false, false],
    [opened(quit), true, false],
    [opened(name), true, false],
    [opened({ kind: "tags" }), true, true],
    [opened({ kind: "tags" }, name, quit), true, true],
    [opened(types()), true, true],
    [opened({ kind: "arrange" }), true, false],
    [opened({ kind: "updates" }), true, false],
  ])("tells whether a dialog is open and the menu locked: %o", (dialog, open, locked) => {
    expect([anyDialogOpen(state({ dialog })), menuLocked(state({ dialog }))]).toEqual([open, locked]);
  });
});

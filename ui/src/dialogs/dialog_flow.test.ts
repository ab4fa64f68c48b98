import { describe, expect, it } from "vitest";
import { snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { runConfirmedAction } from "./confirm_action";
import {
  closeNameDialog,
  closePromptTypesDialog,
  confirmBankDeletion,
  openNameDialog,
  openPromptTypeForm,
  setArrangement,
  submitName,
  submitPromptType,
} from "./dialog_actions";
import { shownDialog } from "./shown_dialog";
import { arrangementLabel } from "./arrangement";

const library = snapshot("x", ["Work"]);
const nameDialog = { kind: "tag" as const, id: 3, name: "a", originalName: "a" };

describe("which dialog is shown", () => {
  it.each([
    [{}, null],
    [{ arrangeDialogOpen: true, tagsDialogOpen: true }, "tags"],
    [{ tagsDialogOpen: true, nameDialog }, "name"],
    [{ nameDialog, promptTypesDialogOpen: true }, "promptTypes"],
    [{ promptTypesDialogOpen: true, confirmRequest: { title: "t", detail: "d", action: "quit" as const } }, "confirm"],
  ])("with %o: %s", async (state, shown) => {
    const { page } = await testPage({ snapshot: library, ...state });
    expect(shownDialog(page.get())).toBe(shown);
  });

  it("shows no library dialog without a library, but the name dialog", async () => {
    const { page } = await testPage({ tagsDialogOpen: true, arrangeDialogOpen: true, nameDialog });
    expect(shownDialog(page.get())).toBe("name");
  });
});

describe("the name dialog", () => {
  it("sends createBank, renameBank or renameTag and closes on an answer", async () => {
    const { page, sent } = await testPage({ snapshot: library });
    for (const [kind, record, name] of [
      ["bank", undefined, "Home"],
      ["bank", { id: 1, name: "Work" }, "Office"],
      ["tag", { id: 3, name: "old" }, "old"],
    ] as const) {
      openNameDialog(page, kind, record);
      page.set((s) => ({ nameDialog: { ...s.nameDialog!, name } }));
      await submitName(page);
      expect(page.get().nameDialog).toBeNull();
    }
    expect(sent).toEqual([
      { type: "createBank", name: "Home" },
      { type: "renameBank", id: 1, name: "Office" },
      { type: "renameTag", id: 3, name: "old" },
    ]);
  });

  it("stays open with the error when the change fails", async () => {
    const { page } = await testPage({ snapshot: library }, { sendChange: async () => Promise.reject("A bank with that name already exists.") });
    openNameDialog(page, "bank", { id: 1, name: "Work" });
    await submitName(page);
    expect(page.get().nameDialog?.name).toBe("Work");
    expect(page.get().error).toBe("Changes were not saved: A bank with that name already exists.");
  });

  it("asks before discarding a changed name, and discarding closes it", async () => {
    const { page } = await testPage({ snapshot: library });
    openNameDialog(page, "bank", { id: 1, name: "Work" });
    closeNameDialog(page);
    expect(page.get().nameDialog).toBeNull();
    openNameDialog(page, "bank", { id: 1, name: "Work" });
    page.set((s) => ({ nameDialog: { ...s.nameDialog!, name: "Work 2" } }));
    closeNameDialog(page);
    expect(page.get().confirmRequest).toEqual({ title: "Discard name changes?", detail: "This name has not been saved.", action: "discardName" });
    await runConfirmedAction(page);
    expect([page.get().nameDialog, page.get().confirmRequest]).toEqual([null, null]);
  });
});

describe("confirmed actions", () => {
  it.each([
    [0, "This permanently deletes the bank and 0 saved prompts. Other banks are preserved."],
    [1, "This permanently deletes the bank and 1 saved prompt. Other banks are preserved."],
    [2, "This permanently deletes the bank and 2 saved prompts. Other banks are preserved."],
  ])("asks to delete a bank of %i prompts", async (promptCount, detail) => {
    const { page } = await testPage({ snapshot: library });
    confirmBankDeletion(page, { id: 1, name: "Work", promptCount });
    expect(page.get().confirmRequest).toEqual({ title: "Delete “Work”?", detail, action: { type: "deleteBank", id: 1 } });
  });

  it("keeps the confirmation with the error when its change fails", async () => {
    const { page } = await testPage({ snapshot: library }, { sendChange: async () => Promise.reject("This item no longer exists. Reload the library.") });
    confirmBankDeletion(page, { id: 1, name: "Work", promptCount: 0 });
    await runConfirmedAction(page);
    expect(page.get().confirmRequest?.title).toBe("Delete “Work”?");
    expect(page.get().error).toBe("Changes were not saved: This item no longer exists. Reload the library.");
  });

  it("after deleting prompts closes the editor showing one of them and clears the ticks", async () => {
    const draft = { id: 5, bankId: 1, promptTypeId: null, flagged: false, name: "", text: "t", blocks: [], tagNames: [] };
    const { page } = await testPage({ snapshot: library, promptEditor: { draft, original: draft }, checkedPromptIds: new Set([5, 6]) });
    page.confirm({ title: "Delete 2 prompts?", detail: "d", action: { type: "deletePrompts", ids: [5, 6] } });
    await runConfirmedAction(page);
    expect([page.get().promptEditor, page.get().checkedPromptIds.size, page.get().confirmRequest]).toEqual([null, 0, null]);
  });

  it("quits through the quit flow and keeps the request", async () => {
    const quitApp = async () => Promise.reject("no");
    const { page } = await testPage({ snapshot: library }, { quitApp });
    page.confirm({ title: "Discard changes and quit?", detail: "d", action: "quit" });
    await runConfirmedAction(page);
    expect(page.get().error).toBe("Could not quit: no");
    expect(page.get().confirmRequest?.action).toBe("quit");
  });
});

describe("the prompt types dialog", () => {
  it("creates or updates a type, then closes the form", async () => {
    const { page, sent } = await testPage({ snapshot: library, promptTypesDialogOpen: true });
    openPromptTypeForm(page);
    expect(page.get().promptTypeForm).toEqual({ id: null, name: "", icon: "file-text", originalName: "", originalIcon: "file-text" });
    page.set((s) => ({ promptTypeForm: { ...s.promptTypeForm!, name: "Code", icon: "code-2" } }));
    await submitPromptType(page);
    openPromptTypeForm(page, { id: 4, name: "Code", icon: "code-2" });
    page.set((s) => ({ promptTypeForm: { ...s.promptTypeForm!, icon: "video" } }));
    await submitPromptType(page);
    expect(sent).toEqual([
      { type: "createPromptType", name: "Code", icon: "code-2" },
      { type: "updatePromptType", id: 4, name: "Code", icon: "video" },
    ]);
    expect([page.get().promptTypeForm, page.get().promptTypesDialogOpen]).toEqual([null, true]);
  });

  it("asks before closing with a changed form", async () => {
    const { page } = await testPage({ snapshot: library, promptTypesDialogOpen: true });
    openPromptTypeForm(page, { id: 4, name: "Code", icon: "code-2" });
    closePromptTypesDialog(page);
    expect(page.get().promptTypesDialogOpen).toBe(false);
    page.set({ promptTypesDialogOpen: true });
    openPromptTypeForm(page, { id: 4, name: "Code", icon: "code-2" });
    page.set((s) => ({ promptTypeForm: { ...s.promptTypeForm!, name: "Coding" } }));
    closePromptTypesDialog(page);
    expect(page.get().confirmRequest?.title).toBe("Discard prompt type changes?");
    expect(page.get().promptTypesDialogOpen).toBe(true);
  });
});

describe("the arrangement", () => {
  it("sends both fields together, the other one unchanged", async () => {
    const { page, sent } = await testPage({ snapshot: snapshot("x", [], { groupBy: "type", orderBy: "name" }) });
    setArrangement(page, { orderBy: "usage" });
    expect(sent).toEqual([{ type: "setArrangement", groupBy: "type", orderBy: "usage" }]);
  });

  it.each([
    [{ groupBy: null, orderBy: "date" }, "No groups · Date added"],
    [{ groupBy: "type", orderBy: "recent" }, "Type · Recently copied"],
    [{ groupBy: null, orderBy: "usage" }, "No groups · Most used"],
    [{ groupBy: "type", orderBy: "name" }, "Type · Name"],
  ] as const)("labels %o as %s", (arrangement, label) => {
    expect(arrangementLabel(snapshot("x", [], arrangement).preferences)).toBe(label);
  });
});

import { describe, expect, it } from "vitest";
import { findDialog, openDialogs, type DialogContent } from "../state/dialog_state";
import type { Page } from "../state/page";
import { confirmRequestOf } from "../state/page_state";
import type { Change } from "../state/library_types";
import { opened, prompt, snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { ticksOf } from "../state/ticks";
import { runConfirmedAction } from "./confirm_action";
import {
  closeDialog,
  closeNameDialog,
  closeTagsDialog,
  editName,
  editPromptTypeForm,
  closePromptTypesDialog,
  confirmBankDeletion,
  confirmTagDeletion,
  openNameDialog,
  openPromptTypeForm,
  openPromptTypesDialog,
  openTagsDialog,
  setArrangement,
  submitName,
  submitPromptType,
} from "./dialog_actions";
import { shownDialog, updatesDialogShown } from "./shown_dialog";
import { arrangementLabel } from "./arrangement";

const library = snapshot("x", ["Work"]);
const name: DialogContent = { kind: "name", form: { target: "tag", id: 3, name: "a", originalName: "a" } };
const quit: DialogContent = { kind: "confirm", request: { title: "t", detail: "d", action: "quit" } };
const updates: DialogContent = { kind: "updates" };

describe("which dialog is shown", () => {
  it.each([
    [[], null, false],
    [[{ kind: "tags" }], "tags", false],
    [[{ kind: "tags" }, name], "name", false],
    [[{ kind: "promptTypes", form: null }, quit], "confirm", false],
    [[updates], null, true],
    [[updates, quit], "confirm", true],
  ] as [DialogContent[], string | null, boolean][])("with %o: %s, the updates dialog beside it: %s", async (dialogs, shown, beside) => {
    const { page } = await testPage({ snapshot: library, dialog: opened(...dialogs) });
    expect([shownDialog(page.get())?.kind ?? null, updatesDialogShown(page.get())]).toEqual([shown, beside]);
  });

  it("shows no library dialog without a library, but the name dialog", async () => {
    const { page } = await testPage({ dialog: opened({ kind: "tags" }) });
    expect(shownDialog(page.get())).toBeNull();
    page.set({ dialog: opened({ kind: "arrange" }, name) });
    expect(shownDialog(page.get())?.kind).toBe("name");
  });

  it("shows the one beneath again when the front one closes, and a confirmation takes a confirmation's place", async () => {
    const { page } = await testPage({ snapshot: library });
    openTagsDialog(page);
    openNameDialog(page, "tag", { id: 3, name: "a" });
    editName(page, "b");
    closeNameDialog(page);
    page.confirm(quit.request);
    expect([...openDialogs(page.get().dialog)].map((open) => open.kind)).toEqual(["confirm", "name", "tags"]);
    expect(confirmRequestOf(page.get())).toBe(quit.request);
    closeDialog(page, "confirm");
    expect(findDialog(page.get().dialog, "name")?.form.name).toBe("b");
    closeDialog(page, "name");
    expect(shownDialog(page.get())?.kind).toBe("tags");
    closeTagsDialog(page);
    expect(page.get().dialog).toBeNull();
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
      editName(page, name);
      await submitName(page);
      expect(page.get().dialog).toBeNull();
    }
    expect(sent).toEqual([
      { type: "createBank", name: "Home" },
      // With the name shown: the library leaves a record made later under the id alone.
      { type: "renameBank", id: 1, name: "Office", shownName: "Work" },
      { type: "renameTag", id: 3, name: "old", shownName: "old" },
    ]);
  });

  it("stays open with the error when the change fails", async () => {
    const { page } = await testPage({ snapshot: library }, { sendChange: async () => Promise.reject("A bank with that name already exists.") });
    openNameDialog(page, "bank", { id: 1, name: "Work" });
    await submitName(page);
    expect(findDialog(page.get().dialog, "name")?.form.name).toBe("Work");
    expect(page.get().error).toBe("Changes were not saved: A bank with that name already exists.");
  });

  it("asks before discarding a changed name, and discarding closes it", async () => {
    const { page } = await testPage({ snapshot: library });
    openNameDialog(page, "bank", { id: 1, name: "Work" });
    closeNameDialog(page);
    expect(page.get().dialog).toBeNull();
    openNameDialog(page, "bank", { id: 1, name: "Work" });
    editName(page, "Work 2");
    closeNameDialog(page);
    expect(confirmRequestOf(page.get())).toEqual({ title: "Discard name changes?", detail: "This name has not been saved.", action: "discardName" });
    await runConfirmedAction(page);
    expect(page.get().dialog).toBeNull();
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
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Delete “Work”?",
      detail,
      action: { type: "deleteBank", id: 1, shownName: "Work", promptCount, promptIds: [], createdAt: [] },
    });
  });

  // The snapshot holds the prompts of the page's filter: the count covers the others too.
  it("carries the count it showed and the prompts of it that the snapshot holds", async () => {
    const prompts = [
      prompt(5, { createdAt: "t5", tagIds: [1] }),
      prompt(6, { bankId: 2, createdAt: "t6", tagIds: [1, 2] }),
      prompt(7, { createdAt: "t7" }),
    ];
    const { page } = await testPage({ snapshot: { ...snapshot("x", ["Work", "Home"]), prompts } });
    confirmBankDeletion(page, { id: 1, name: "Work", promptCount: 3 });
    expect(confirmRequestOf(page.get())?.action).toEqual({
      type: "deleteBank",
      id: 1,
      shownName: "Work",
      promptCount: 3,
      promptIds: [5, 7],
      createdAt: ["t5", "t7"],
    });
    confirmTagDeletion(page, { id: 1, name: "x", promptCount: 2 });
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Delete “x”?",
      detail: "This removes the tag from 2 prompts. The prompts are preserved.",
      action: { type: "deleteTag", id: 1, shownName: "x", promptCount: 2, promptIds: [5, 6], createdAt: ["t5", "t6"] },
    });
  });

  it.each([
    ["bank", "This bank now holds prompts you were not asked about.", "Delete “Work”?",
     "This permanently deletes the bank and 2 saved prompts. Other banks are preserved."],
    ["tag", "This tag is now on prompts you were not asked about.", "Delete “x”?",
     "This removes the tag from 2 prompts. The prompts are preserved."],
  ])("asks again with the new figures when the %s would now reach more", async (kind, refusal, title, detail) => {
    const before = { ...snapshot("x", ["Work"]), prompts: [prompt(5, { createdAt: "t5", tagIds: [1] })] };
    before.banks[0].promptCount = 1;
    before.tags[0].promptCount = 1;
    const now = {
      ...snapshot("x", ["Work"]),
      prompts: [prompt(5, { createdAt: "t5", tagIds: [1] }), prompt(6, { createdAt: "t6", tagIds: [1] })],
    };
    now.banks[0].promptCount = 2;
    now.tags[0].promptCount = 2;
    const sent: Change[] = [];
    const sendChange = async (change: Change) => {
      sent.push(change);
      if (sent.length === 1) throw refusal;
      return { library: now, promptId: null, conflict: null };
    };
    const { page } = await testPage({ snapshot: before, dialog: opened({ kind: "tags" }) }, { fetchSnapshot: async () => now, sendChange });
    if (kind === "bank") confirmBankDeletion(page, before.banks[0]);
    else confirmTagDeletion(page, before.tags[0]);
    await runConfirmedAction(page);
    expect(confirmRequestOf(page.get())).toMatchObject({ title, detail, action: { promptCount: 2, promptIds: [5, 6] } });
    expect(page.get().error).toBe(`Changes were not saved: ${refusal}`);
    await runConfirmedAction(page);
    expect(sent.map((change) => "promptCount" in change && change.promptCount)).toEqual([1, 2]);
    expect([shownDialog(page.get())?.kind, page.get().error]).toEqual(["tags", ""]);
  });

  it("keeps the confirmation with the error when its change fails", async () => {
    const { page } = await testPage({ snapshot: library }, { sendChange: async () => Promise.reject("This item no longer exists. Reload the library.") });
    confirmBankDeletion(page, { id: 1, name: "Work", promptCount: 0 });
    await runConfirmedAction(page);
    expect(confirmRequestOf(page.get())?.title).toBe("Delete “Work”?");
    expect(page.get().error).toBe("Changes were not saved: This item no longer exists. Reload the library.");
  });

  it("after deleting prompts closes the editor showing one of them and clears the ticks", async () => {
    const createdAt = "2026-01-01T00:00:00Z";
    const draft = { id: 5, createdAt, bankId: 1, promptTypeId: null, flagged: false, name: "", text: "t", blocks: [], tagNames: [], tagIds: [] };
    const checkedPromptIds = ticksOf([{ id: 5, createdAt }, { id: 6, createdAt }]);
    const { page } = await testPage({ snapshot: library, promptEditor: { draft, original: draft }, checkedPromptIds });
    const action = { type: "deletePrompts" as const, ids: [5, 6], createdAt: [createdAt, createdAt] };
    page.confirm({ title: "Delete 2 prompts?", detail: "d", action });
    await runConfirmedAction(page);
    expect([page.get().promptEditor, page.get().checkedPromptIds.size, page.get().dialog]).toEqual([null, 0, null]);
  });

  it("quits through the quit flow and keeps the request", async () => {
    const quitApp = async () => Promise.reject("no");
    const { page } = await testPage({ snapshot: library }, { quitApp });
    page.confirm({ title: "Discard changes and quit?", detail: "d", action: "quit" });
    await runConfirmedAction(page);
    expect(page.get().error).toBe("Could not quit: no");
    expect(confirmRequestOf(page.get())?.action).toBe("quit");
  });
});

const typesForm = (page: Page) => findDialog(page.get().dialog, "promptTypes")?.form;

describe("the prompt types dialog", () => {
  it("creates or updates a type, then closes the form", async () => {
    const { page, sent } = await testPage({ snapshot: library });
    openPromptTypesDialog(page);
    openPromptTypeForm(page);
    expect(typesForm(page)).toEqual({ id: null, name: "", icon: "file-text", originalName: "", originalIcon: "file-text" });
    editPromptTypeForm(page, { name: "Code", icon: "code-2" });
    await submitPromptType(page);
    openPromptTypeForm(page, { id: 4, name: "Code", icon: "code-2" });
    editPromptTypeForm(page, { icon: "video" });
    await submitPromptType(page);
    expect(sent).toEqual([
      { type: "createPromptType", name: "Code", icon: "code-2" },
      { type: "updatePromptType", id: 4, name: "Code", icon: "video" },
    ]);
    expect(findDialog(page.get().dialog, "promptTypes")).toEqual({ kind: "promptTypes", form: null, under: null });
  });

  it("asks before closing with a changed form", async () => {
    const { page } = await testPage({ snapshot: library });
    openPromptTypesDialog(page);
    openPromptTypeForm(page, { id: 4, name: "Code", icon: "code-2" });
    closePromptTypesDialog(page);
    expect(page.get().dialog).toBeNull();
    openPromptTypesDialog(page);
    openPromptTypeForm(page, { id: 4, name: "Code", icon: "code-2" });
    editPromptTypeForm(page, { name: "Coding" });
    closePromptTypesDialog(page);
    expect(confirmRequestOf(page.get())?.title).toBe("Discard prompt type changes?");
    await runConfirmedAction(page);
    expect(page.get().dialog).toBeNull();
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

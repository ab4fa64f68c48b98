import { describe, expect, it } from "vitest";
import { cancelConfirmation, runConfirmedAction } from "../dialogs/confirm_action";
import type { PromptDraft } from "../state/editor_state";
import type { LibrarySnapshot, Preferences } from "../state/library_types";
import type { Change, ChangeResult } from "../state/library_types";
import { prompt, snapshot } from "../state/test_fixtures";
import { testPage as startedPage } from "../state/test_page";
import { openEditor } from "./open_editor";
import { confirmRequestOf } from "../state/page_state";

function library(preferences: Partial<Preferences> = {}): LibrarySnapshot {
  return {
    ...snapshot("x", ["Work", "Home"], { viewMode: "manage", ...preferences }),
    tags: [
      { id: 5, name: "été", promptCount: 1 },
      { id: 6, name: "Draft", promptCount: 1 },
    ],
    prompts: [prompt(7, { bankId: 2, promptTypeId: 3, flagged: true, tagIds: [6, 99, 5] })],
  };
}

/** A page showing the library whose changes `answer` answers. */
async function testPage(shown: LibrarySnapshot, answer?: (change: Change) => Promise<ChangeResult> | ChangeResult) {
  const sent: Change[] = [];
  const sendChange = async (change: Change) => {
    sent.push(change);
    return answer ? answer(change) : { library: shown, promptId: null, conflict: null };
  };
  const { page } = await startedPage({ snapshot: shown }, { sendChange });
  return { page, sent };
}

const newDraft: PromptDraft = {
  id: null,
  createdAt: null,
  bankId: null,
  promptTypeId: null,
  flagged: false,
  name: "",
  text: "",
  blocks: [],
  tagNames: [],
  tagIds: [],
};

describe("openEditor", () => {
  it("opens a prompt with its tag names in its order, unknown tags skipped, and clears the error", async () => {
    const { page } = await testPage(library());
    page.setError("old");
    await openEditor(page, page.get().snapshot!.prompts[0]);
    const draft = page.get().promptEditor!.draft;
    expect(draft).toMatchObject({ id: 7, bankId: 2, promptTypeId: 3, flagged: true, tagNames: ["Draft", "été"] });
    expect(page.get().promptEditor!.original).toEqual(draft);
    expect(page.get().error).toBe("");
  });

  it.each([
    ["all banks and types", {}, newDraft],
    ["a bank and one type", { bankId: 2, promptTypeIds: [4] }, { ...newDraft, bankId: 2, promptTypeId: 4 }],
    ["two types", { promptTypeIds: [4, 5] }, newDraft],
  ])("opens a new prompt with %s selected", async (_, preferences, draft) => {
    const { page } = await testPage(library(preferences));
    await openEditor(page);
    expect(page.get().promptEditor).toEqual({ draft, original: draft });
  });

  it("does nothing without a bank", async () => {
    const { page, sent } = await testPage({ ...library({ viewMode: "use" }), banks: [] });
    await openEditor(page);
    expect(page.get().promptEditor).toBeNull();
    expect(sent).toEqual([]);
  });

  it("does nothing while a change is under way", async () => {
    const { page } = await testPage(library(), () => new Promise(() => undefined));
    void page.applyChange({ type: "setTheme", theme: "dark" });
    await openEditor(page);
    expect(page.get().promptEditor).toBeNull();
  });

  it("switches from Use to Manage first, and opens nothing when that fails", async () => {
    const manage = library();
    const { page, sent } = await testPage(library({ viewMode: "use" }), () => ({ library: manage, promptId: null, conflict: null }));
    await openEditor(page);
    expect(sent).toEqual([{ type: "setViewMode", viewMode: "manage" }]);
    expect(page.get().promptEditor?.draft.id).toBeNull();

    const failing = await testPage(library({ viewMode: "use" }), () => Promise.reject("disk full"));
    await openEditor(failing.page);
    expect(failing.page.get().promptEditor).toBeNull();
    expect(failing.page.get().error).toBe("Changes were not saved: disk full");
  });

  it("keeps an unsaved draft when asked from Use, and says so unless it is the one asked for", async () => {
    const manage = library();
    const { page } = await testPage(library({ viewMode: "use" }), () => ({ library: manage, promptId: null, conflict: null }));
    const unsaved = { draft: { ...newDraft, text: "typed" }, original: newDraft };
    page.set({ promptEditor: unsaved });
    await openEditor(page);
    expect(page.get().promptEditor).toBe(unsaved);
    expect(page.get().error).toBe("");

    page.set({ snapshot: library({ viewMode: "use" }) });
    await openEditor(page, manage.prompts[0]);
    expect(page.get().promptEditor).toBe(unsaved);
    expect(page.get().error).toBe("Finish or cancel your unsaved prompt before opening another.");
  });

  it.each([
    ["saved work there shows the prompt on the Prompts tab", false, "prompts", null],
    ["unsaved work there stays, and asks first", true, "blocks", "Discard block changes?"],
  ])("from Use, with the Shared blocks tab left open: %s", async (_, unsaved, tab, asked) => {
    const manage = library();
    const { page } = await testPage(library({ viewMode: "use" }), () => ({ library: manage, promptId: null, conflict: null }));
    const block = { id: 3, key: "tone", mode: "one" as const, shared: true, options: [] };
    page.set({
      manageTab: "blocks",
      sharedBlockEditor: { draft: unsaved ? { ...block, key: "voice" } : block, original: block },
    });
    await openEditor(page, manage.prompts[0]);
    expect(page.get().manageTab).toBe(tab);
    expect(page.get().promptEditor?.draft.id).toBe(7);
    expect(confirmRequestOf(page.get())?.title ?? null).toBe(asked);
  });

  it.each([
    ["discarding the block's work shows the prompt on the Prompts tab", true, "prompts", false],
    ["cancelling keeps the block's work on the Shared blocks tab", false, "blocks", true],
  ])("from Use, with unsaved work on the Shared blocks tab: %s", async (_, discard, tab, kept) => {
    const manage = library();
    const { page } = await testPage(library({ viewMode: "use" }), () => ({ library: manage, promptId: null, conflict: null }));
    const block = { id: 3, key: "tone", mode: "one" as const, shared: true, options: [] };
    const blockWork = { draft: { ...block, key: "voice" }, original: block };
    page.set({ manageTab: "blocks", sharedBlockEditor: blockWork });
    await openEditor(page, manage.prompts[0]);
    if (discard) await runConfirmedAction(page);
    else cancelConfirmation(page);
    expect(confirmRequestOf(page.get())).toBeNull();
    expect(page.get().manageTab).toBe(tab);
    expect(page.get().sharedBlockEditor).toBe(kept ? blockWork : null);
    expect(page.get().promptEditor?.draft.id).toBe(7);
  });
});

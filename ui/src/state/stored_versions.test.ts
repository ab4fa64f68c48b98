import { describe, expect, it } from "vitest";
import { cancelConfirmation, runConfirmedAction } from "../dialogs/confirm_action";
import { confirmPromptDeletion, editDraft, submitPrompt } from "../editor/editor_actions";
import { openEditor } from "../editor/open_editor";
import { editSharedBlock, openSharedBlock, submitSharedBlock } from "../manage/shared_block_actions";
import type { Change, LibrarySnapshot, Prompt, SharedBlock } from "./library_types";
import { confirmRequestOf } from "./page_state";
import { prompt, snapshot } from "./test_fixtures";
import { settle, testPage } from "./test_page";

const stored = prompt(7, { name: "Reply", text: "Hi {{tone}}", tagIds: [2] });
const tone: SharedBlock = {
  id: 10,
  key: "tone",
  mode: "one",
  shared: true,
  options: [{ id: 11, name: "", text: "warm", flagged: false }],
  usedBy: [{ promptId: 7, label: "Reply" }],
};

function library(changes: { prompt?: Partial<Prompt>; block?: Partial<SharedBlock>; tag?: string } = {}): LibrarySnapshot {
  return {
    ...snapshot("x", ["Work", "Home"], { viewMode: "manage" }),
    tags: [{ id: 2, name: changes.tag ?? "mail", promptCount: 1 }],
    prompts: [{ ...stored, ...changes.prompt }],
    sharedBlocks: [{ ...tone, ...changes.block }],
  };
}

/** A page in Manage with the prompt and the shared block open; `outside` stores a library as
 *  another program would and announces it, and `refuse` has the library refuse the next change
 *  with the text. */
async function editing() {
  let announce = () => undefined as void;
  let stored = library();
  let refusal: string | undefined;
  const sent: Change[] = [];
  const { page } = await testPage(
    { snapshot: library() },
    {
      fetchSnapshot: async () => stored,
      sendChange: async (change) => {
        sent.push(change);
        const refused = refusal;
        refusal = undefined;
        if (refused) throw refused;
        return { library: stored, promptId: change.type === "savePrompt" ? 7 : null };
      },
      listen: async <T,>(event: string, handler: (payload: T) => void) => {
        if (event === "library-changed") announce = () => handler(null as T);
        return () => undefined;
      },
    },
  );
  await openEditor(page, page.get().snapshot!.prompts[0]);
  openSharedBlock(page, page.get().snapshot!.sharedBlocks[0]);
  const outside = async (next: LibrarySnapshot, told = true) => {
    stored = next;
    if (told) announce();
    await settle();
  };
  const refuse = (text: string) => {
    refusal = text;
  };
  return { page, sent, outside, refuse };
}

describe("an editor without unsaved work", () => {
  it.each([
    ["name, text, bank and flag", { prompt: { name: "Answer", text: "Hello", bankId: 2, flagged: true } }],
    ["blocks", { prompt: { text: "{{x}}", blocks: [{ id: 3, key: "x", mode: "fixed" as const, shared: false, options: [] }] } }],
    ["tags", { prompt: { tagIds: [] } }],
    ["a tag's name", { tag: "letters" }],
  ])("shows the prompt's new %s", async (_, changes) => {
    const { page, outside } = await editing();
    await outside(library(changes));
    const { draft, original } = page.get().promptEditor!;
    const newest = page.get().snapshot!.prompts[0];
    const tagNames = newest.tagIds.map((id) => page.get().snapshot!.tags.find((tag) => tag.id === id)!.name);
    expect(original).toBe(draft);
    expect([draft.name, draft.text, draft.bankId, draft.flagged, draft.blocks, draft.tagNames]).toEqual([
      newest.name,
      newest.text,
      newest.bankId,
      newest.flagged,
      newest.blocks,
      tagNames,
    ]);
  });

  it("shows the shared block's new mode and options", async () => {
    const { page, outside } = await editing();
    const options = [{ id: 12, name: "", text: "cold", flagged: false }];
    await outside(library({ block: { mode: "many", options } }));
    expect(page.get().sharedBlockEditor).toEqual({ draft: { ...tone, mode: "many", options }, original: { ...tone, mode: "many", options } });
  });

  it("stays as it is for copies and choices, and for a prompt the library no longer shows", async () => {
    const { page, outside } = await editing();
    const before = page.get().promptEditor;
    await outside(library({ prompt: { copyCount: 3, chosenOptionIds: [11], composed: "Hi warm", updatedAt: "2026-02-01T00:00:00Z" } }));
    expect(page.get().promptEditor).toBe(before);
    await outside({ ...library({ prompt: { name: "Gone" } }), prompts: [] });
    expect(page.get().promptEditor).toBe(before);
  });
});

describe("an editor with unsaved work", () => {
  const changed = "This prompt was changed outside the editor since you opened it.";

  it("keeps it when a newer version comes", async () => {
    const { page, outside } = await editing();
    editDraft(page, { flagged: true });
    const mine = page.get().promptEditor;
    await outside(library({ prompt: { name: "Agent's", text: "Their text" } }));
    expect(page.get().promptEditor).toBe(mine);
  });

  it("asks when the library refuses its save, and saves over the version the library then holds", async () => {
    const { page, sent, outside, refuse } = await editing();
    editDraft(page, { flagged: true });
    // Stored just before Save: the page has not heard of it yet.
    await outside(library({ prompt: { name: "Agent's", text: "Their text" } }), false);
    refuse(changed);
    await submitPrompt(page);
    expect(sent).toMatchObject([{ type: "savePrompt", id: 7, flagged: true, opened: { prompt: { name: "Reply" } } }]);
    expect([page.get().error, page.get().snapshot!.prompts[0].name]).toEqual(["", "Agent's"]);
    const theirs = { bankId: 1, promptTypeId: null, flagged: false, name: "Agent's", text: "Their text", blocks: [], tagNames: ["mail"] };
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save over the newer version?",
      detail: changed,
      action: { save: "promptOver", opened: { prompt: theirs, sharedBlocks: [] }, asNew: false },
    });
    const mine = page.get().promptEditor;
    cancelConfirmation(page);
    expect([sent.length, page.get().promptEditor]).toEqual([1, mine]);

    refuse(changed);
    await submitPrompt(page);
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", id: 7, name: "Reply", text: "Hi {{tone}}", flagged: true, opened: { prompt: theirs } });
    expect([confirmRequestOf(page.get()), page.get().toast?.message]).toEqual([null, "Prompt saved"]);
  });

  it("saves over whatever is stored when the snapshot no longer holds the prompt", async () => {
    const { page, sent, outside, refuse } = await editing();
    editDraft(page, { name: "Mine" });
    await outside({ ...library(), prompts: [] });
    refuse(changed);
    await submitPrompt(page);
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ id: 7, name: "Mine", opened: { prompt: null } });
  });

  it("asks again when the library refuses the save over the newer version too", async () => {
    const { page, sent, outside, refuse } = await editing();
    editDraft(page, { name: "Mine" });
    refuse(changed);
    await submitPrompt(page);
    await outside(library({ prompt: { name: "Third" } }), false);
    refuse(changed);
    await runConfirmedAction(page);
    expect(confirmRequestOf(page.get())).toMatchObject({ action: { opened: { prompt: { name: "Third" } } } });
    await runConfirmedAction(page);
    expect(sent.map((change) => change.type === "savePrompt" && change.opened?.prompt?.name)).toEqual(["Reply", "Reply", "Third"]);
  });

  it("saves a prompt deleted outside as a new one", async () => {
    const { page, sent, outside, refuse } = await editing();
    editDraft(page, { name: "Mine" });
    await outside({ ...library(), prompts: [] });
    refuse("This prompt was deleted outside the editor since you opened it.");
    await submitPrompt(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save as a new prompt?",
      detail: "This prompt was deleted outside the editor since you opened it.",
      action: { save: "promptAsNew" },
    });
    refuse("This block was changed outside the editor since you opened it.");
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", id: null, name: "Mine", opened: { prompt: null } });
    // A shared block it edits was changed too: saved over, still as a new prompt.
    expect(confirmRequestOf(page.get())).toMatchObject({
      title: "Save over the newer version?",
      action: { save: "promptOver", opened: { prompt: null }, asNew: true },
    });
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", id: null, name: "Mine" });
    expect([confirmRequestOf(page.get()), page.get().toast?.message]).toEqual([null, "Prompt saved"]);
  });

  it("asks before saving the shared block over a newer version, or as a new one when it was deleted", async () => {
    const { page, sent, outside, refuse } = await editing();
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "fixed" });
    await outside(library({ block: { key: "voice" } }), false);
    refuse("This block was changed outside the editor since you opened it.");
    await submitSharedBlock(page);
    const { usedBy, ...opened } = tone;
    expect([usedBy.length, sent]).toMatchObject([1, [{ type: "saveSharedBlock", block: { id: 10, mode: "fixed" }, opened }]]);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save over the newer version?",
      detail: "This block was changed outside the editor since you opened it.",
      action: { save: "blockOver", opened: { ...opened, key: "voice" } },
    });
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ block: { id: 10, key: "tone", mode: "fixed" }, opened: { key: "voice" } });

    await outside(library());
    openSharedBlock(page, page.get().snapshot!.sharedBlocks[0]);
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "many" });
    await outside({ ...library(), sharedBlocks: [] });
    refuse("This block was deleted outside the editor since you opened it.");
    await submitSharedBlock(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save as a new block?",
      detail: "This block was deleted outside the editor since you opened it.",
      action: { save: "blockAsNew" },
    });
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "saveSharedBlock", block: { id: null, key: "tone", mode: "many" } });
  });
});

describe("an editor whose record was deleted outside", () => {
  it("closes without unsaved work and says so", async () => {
    const { page, outside } = await editing();
    const withCounts = (prompts: Prompt[], blocks: SharedBlock[]) => ({
      ...library(),
      banks: [{ id: 1, name: "Work", promptCount: prompts.length }],
      prompts,
      sharedBlocks: blocks,
    });
    await outside(withCounts([stored], [tone]));
    // Moved out of the bank filter: the library holds as many prompts as before.
    await outside({ ...withCounts([], [tone]), banks: [{ id: 1, name: "Work", promptCount: 0 }, { id: 2, name: "Home", promptCount: 1 }] });
    expect(page.get().promptEditor).not.toBeNull();
    await outside(withCounts([stored], [tone]));
    await outside(withCounts([], [tone]));
    expect([page.get().promptEditor, page.get().toast?.message]).toEqual([null, "This prompt was deleted outside the editor."]);
    await outside(withCounts([], []));
    expect([page.get().sharedBlockEditor, page.get().toast?.message]).toEqual([null, "This block was deleted outside the editor."]);
  });

  it("closes without unsaved work when only its Save finds out", async () => {
    const { page, sent, outside, refuse } = await editing();
    // Out of the bank filter, deleted: the snapshot cannot tell it from a prompt moved away.
    await outside({ ...library(), prompts: [] });
    refuse("This prompt was deleted outside the editor since you opened it.");
    await submitPrompt(page);
    expect([sent.length, confirmRequestOf(page.get()), page.get().promptEditor, page.get().toast?.message]).toEqual([
      1,
      null,
      null,
      "This prompt was deleted outside the editor.",
    ]);
  });

  it("stays with unsaved work", async () => {
    const { page, outside } = await editing();
    editDraft(page, { name: "Mine" });
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "many" });
    await outside({ ...library(), prompts: [], sharedBlocks: [] });
    expect([page.get().promptEditor?.draft.name, page.get().sharedBlockEditor?.draft.mode]).toEqual(["Mine", "many"]);
  });

  it("tells nothing of the page's own deletion", async () => {
    const { page, outside } = await editing();
    await outside({ ...library(), banks: [{ id: 1, name: "Work", promptCount: 1 }] });
    await outside({ ...library(), prompts: [], banks: [{ id: 1, name: "Work", promptCount: 0 }] }, false);
    confirmPromptDeletion(page);
    await runConfirmedAction(page);
    expect([page.get().promptEditor, page.get().toast]).toEqual([null, null]);
  });
});

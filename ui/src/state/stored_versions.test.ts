import { describe, expect, it } from "vitest";
import { cancelConfirmation, runConfirmedAction } from "../dialogs/confirm_action";
import { confirmPromptDeletion, editDraft, submitPrompt } from "../editor/editor_actions";
import { openEditor } from "../editor/open_editor";
import { editSharedBlock, openSharedBlock, submitSharedBlock } from "../manage/shared_block_actions";
import type { Change, LibrarySnapshot, Prompt, SaveConflict, SharedBlock } from "./library_types";
import { confirmRequestOf } from "./page_state";
import { prompt, snapshot } from "./test_fixtures";
import { settle, testPage } from "./test_page";
import { ticksOf } from "./ticks";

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

const deleted = "This prompt was deleted outside the editor since you opened it.";

/** A page in Manage with the prompt and the shared block open; `outside` stores a library as
 *  another program would and announces it, and `answer` has the library answer the next change
 *  with a conflict, or refuse it with a text. */
async function editing() {
  let announce = () => undefined as void;
  let stored = library();
  let next: SaveConflict | string | undefined;
  const sent: Change[] = [];
  const { page } = await testPage(
    { snapshot: library() },
    {
      fetchSnapshot: async () => stored,
      sendChange: async (change) => {
        sent.push(change);
        const answer = next;
        next = undefined;
        if (typeof answer === "string") throw answer;
        if (answer) return { library: null, promptId: null, conflict: answer };
        return { library: stored, promptId: change.type === "savePrompt" ? 7 : null, conflict: null };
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
  const answer = (reply: SaveConflict | string) => {
    next = reply;
  };
  return { page, sent, outside, answer };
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
  const { createdAt } = stored;
  const reply = { bankId: 1, promptTypeId: null, flagged: false, name: "Reply", text: "Hi {{tone}}", blocks: [], tagNames: ["mail"] };
  const nameField = { field: "name" as const, blockKey: null, blockId: null };
  /** The library's answer when the name was changed on both sides, the stored prompt with it. */
  const nameConflict = (name: string): SaveConflict => ({ fields: [nameField], prompt: { ...reply, name }, sharedBlocks: [] });

  it("keeps it when a newer version comes", async () => {
    const { page, outside } = await editing();
    editDraft(page, { flagged: true });
    const mine = page.get().promptEditor;
    await outside(library({ prompt: { name: "Agent's", text: "Their text" } }));
    expect(page.get().promptEditor).toBe(mine);
  });

  it("takes up the newest version once edited back to what it opened", async () => {
    const { page, outside } = await editing();
    editDraft(page, { name: "Mine" });
    await outside(library({ prompt: { name: "Agent's" } }));
    editDraft(page, { name: "Reply" });
    const { draft, original } = page.get().promptEditor!;
    expect([draft, draft.name]).toEqual([original, "Agent's"]);
  });

  it("asks when the library holds a change of a field it changed too, and saves over the stored value", async () => {
    const { page, sent, outside, answer } = await editing();
    editDraft(page, { name: "Mine" });
    // Stored just before Save: the page has not heard of it yet.
    await outside(library({ prompt: { name: "Agent's", text: "Their text" } }), false);
    answer(nameConflict("Agent's"));
    await submitPrompt(page);
    const opened = { prompt: reply, createdAt, sharedBlocks: [], tagIds: [2] };
    expect(sent).toMatchObject([{ type: "savePrompt", id: 7, name: "Mine", opened }]);
    // Nothing was stored: the snapshot stays until the watcher tells of the agent's save.
    expect([page.get().error, page.get().snapshot!.prompts[0].name]).toEqual(["", "Reply"]);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save over the newer version?",
      detail: changed,
      action: { save: "promptOver", opened, conflict: nameConflict("Agent's"), asNew: false },
    });
    const mine = page.get().promptEditor;
    cancelConfirmation(page);
    expect([sent.length, page.get().promptEditor]).toEqual([1, mine]);

    answer(nameConflict("Agent's"));
    await submitPrompt(page);
    await runConfirmedAction(page);
    // Only the name is taken as stored: the library merges the agent's text again.
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", id: 7, name: "Mine", opened: { prompt: { ...reply, name: "Agent's" }, createdAt } });
    expect([confirmRequestOf(page.get()), page.get().toast?.message]).toEqual([null, "Prompt saved"]);
  });

  it("follows the newer versions while it asks, and asks again when the library holds a newer one still", async () => {
    const { page, sent, outside, answer } = await editing();
    editDraft(page, { name: "Mine" });
    answer(nameConflict("Agent's"));
    await submitPrompt(page);
    await outside(library({ prompt: { name: "Third" } }));
    expect(confirmRequestOf(page.get())).toMatchObject({ action: { conflict: { prompt: { name: "Third" } } } });
    answer(nameConflict("Fourth"));
    await runConfirmedAction(page);
    expect(confirmRequestOf(page.get())).toMatchObject({ action: { conflict: { prompt: { name: "Fourth" } } } });
    await runConfirmedAction(page);
    expect(sent.map((change) => change.type === "savePrompt" && change.opened?.prompt?.name)).toEqual(["Reply", "Third", "Fourth"]);
    expect(page.get().toast?.message).toBe("Prompt saved");
  });

  it("saves a prompt deleted outside as a new one, still as one when a shared block asks", async () => {
    const { page, sent, outside, answer } = await editing();
    editDraft(page, { name: "Mine" });
    await outside({ ...library(), prompts: [] });
    answer(deleted);
    await submitPrompt(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save as a new prompt?",
      detail: deleted,
      action: { save: "promptAsNew" },
    });
    const toneConflict: SaveConflict = { fields: [{ field: "mode", blockKey: null, blockId: 10 }], prompt: null, sharedBlocks: [] };
    answer(toneConflict);
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", id: null, name: "Mine", opened: { prompt: null, createdAt: null } });
    expect(confirmRequestOf(page.get())).toMatchObject({
      title: "Save over the newer version?",
      detail: "This block was changed outside the editor since you opened it.",
      action: { save: "promptOver", opened: { prompt: null }, asNew: true },
    });
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "savePrompt", id: null, name: "Mine" });
    expect([confirmRequestOf(page.get()), page.get().toast?.message]).toEqual([null, "Prompt saved"]);
  });

  it("asks before saving the shared block over a newer version, or as a new one when it was deleted", async () => {
    const { page, sent, outside, answer } = await editing();
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, key: "mood" });
    await outside(library({ block: { key: "voice" } }), false);
    const { usedBy, ...opened } = tone;
    const keyConflict: SaveConflict = {
      fields: [{ field: "key", blockKey: null, blockId: 10 }],
      prompt: null,
      sharedBlocks: [{ ...opened, key: "voice" }],
    };
    answer(keyConflict);
    await submitSharedBlock(page);
    expect([usedBy.length, sent]).toMatchObject([1, [{ type: "saveSharedBlock", block: { id: 10, key: "mood" }, opened }]]);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save over the newer version?",
      detail: "This block was changed outside the editor since you opened it.",
      action: { save: "blockOver", opened, conflict: keyConflict },
    });
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ block: { id: 10, key: "mood" }, opened: { ...opened, key: "voice" } });

    await outside(library());
    openSharedBlock(page, page.get().snapshot!.sharedBlocks[0]);
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "many" });
    await outside({ ...library(), sharedBlocks: [] });
    answer("This block was deleted outside the editor since you opened it.");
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
    const { page, sent, outside, answer } = await editing();
    // Out of the bank filter, deleted: the snapshot cannot tell it from a prompt moved away.
    await outside({ ...library(), prompts: [] });
    answer(deleted);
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

describe("a prompt made under the id of one deleted outside", () => {
  const remade = prompt(7, { name: "Another", createdAt: "2026-03-01T00:00:00Z" });

  it("closes the editor without unsaved work, and is not taken up as a newer version", async () => {
    const { page, outside } = await editing();
    await outside({ ...library(), prompts: [remade] });
    expect([page.get().promptEditor, page.get().toast?.message]).toEqual([null, "This prompt was deleted outside the editor."]);
  });

  it("leaves the unsaved work, whose save the library then refuses", async () => {
    const { page, sent, outside, answer } = await editing();
    editDraft(page, { name: "Mine" });
    await outside({ ...library(), prompts: [remade] });
    expect(page.get().promptEditor?.draft.name).toBe("Mine");
    answer(deleted);
    await submitPrompt(page);
    expect(sent.at(-1)).toMatchObject({ opened: { createdAt: stored.createdAt } });
    expect(confirmRequestOf(page.get())?.title).toBe("Save as a new prompt?");
  });

  it("drops its tick, and keeps the others", async () => {
    const { page, outside } = await editing();
    page.set({ checkedPromptIds: ticksOf([stored, prompt(8)]) });
    await outside({ ...library(), prompts: [remade, prompt(8)] });
    expect(page.get().checkedPromptIds).toEqual(ticksOf([prompt(8)]));
  });
});

describe("a shared block made under the id of one deleted outside", () => {
  const manner = { key: "manner", mode: "many" as const, options: [{ id: 11, name: "", text: "blunt", flagged: false }] };

  it("closes the block editor without unsaved work, and is not taken up as a newer version", async () => {
    const { page, outside } = await editing();
    await outside(library({ block: manner }));
    expect([page.get().sharedBlockEditor, page.get().toast?.message]).toEqual([null, "This block was deleted outside the editor."]);
  });

  it("is the block, renamed, while it holds what the editor opened", async () => {
    const { page, outside } = await editing();
    await outside(library({ block: { key: "mood" } }));
    expect(page.get().sharedBlockEditor?.draft.key).toBe("mood");
  });
});

describe("the tags a prompt editor opened", () => {
  it("go with its save by their ids, so a tag renamed since is the same tag", async () => {
    const { page, sent, outside } = await editing();
    editDraft(page, { tagNames: [] });
    await outside(library({ tag: "asap" }));
    await submitPrompt(page);
    expect(sent.at(-1)).toMatchObject({ tagNames: [], opened: { prompt: { tagNames: ["mail"] }, tagIds: [2] } });
  });
});

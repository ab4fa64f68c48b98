import { describe, expect, it } from "vitest";
import { cancelConfirmation, runConfirmedAction } from "../dialogs/confirm_action";
import { editDraft, submitPrompt } from "../editor/editor_actions";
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
 *  another program would and announces it. */
async function editing() {
  let announce = () => undefined as void;
  let stored = library();
  const sent: Change[] = [];
  const { page } = await testPage(
    { snapshot: library() },
    {
      fetchSnapshot: async () => stored,
      sendChange: async (change) => {
        sent.push(change);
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
  const outside = async (next: LibrarySnapshot) => {
    stored = next;
    announce();
    await settle();
  };
  return { page, sent, outside };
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
  it("keeps it, and asks before saving the prompt over the newer version", async () => {
    const { page, sent, outside } = await editing();
    editDraft(page, { flagged: true });
    const mine = page.get().promptEditor;
    await outside(library({ prompt: { name: "Agent's", text: "Their text" } }));
    expect(page.get().promptEditor).toBe(mine);

    await submitPrompt(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save over the newer version?",
      detail: "This prompt was changed outside the editor since you opened it.",
      action: "savePromptOver",
    });
    cancelConfirmation(page);
    expect([sent, page.get().promptEditor]).toEqual([[], mine]);

    await submitPrompt(page);
    await runConfirmedAction(page);
    expect(sent).toMatchObject([{ type: "savePrompt", id: 7, name: "Reply", text: "Hi {{tone}}", flagged: true, tagNames: ["mail"] }]);
    expect(confirmRequestOf(page.get())).toBeNull();
  });

  it("saves over blocks and options the newer version replaced as new ones", async () => {
    const own = { id: 3, key: "size", mode: "one" as const, shared: false, options: [{ id: 31, name: "", text: "big", flagged: false }] };
    const { page, sent, outside } = await editing();
    await outside(library({ prompt: { text: "{{size}}", blocks: [own] } }));
    editDraft(page, { text: "{{size}} {{tone}}" });
    const theirs = { ...own, options: [{ id: 32, name: "", text: "small", flagged: false }] };
    await outside(library({ prompt: { text: "{{size}} {{more}}", blocks: [theirs, { ...own, id: 4, key: "more" }] } }));
    await submitPrompt(page);
    await runConfirmedAction(page);
    expect(sent).toMatchObject([{ type: "savePrompt", blocks: [{ ...own, options: [{ id: null, text: "big" }] }] }]);

    editDraft(page, { text: "{{size}}", blocks: [{ ...own, id: 99 }] });
    await outside(library({ prompt: { text: "{{size}}", blocks: [] } }));
    await submitPrompt(page);
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ blocks: [{ id: null, key: "size", options: [{ id: null, text: "big" }] }] });
  });

  it("saves at once when only the prompt's copies changed meanwhile", async () => {
    const { page, sent, outside } = await editing();
    editDraft(page, { name: "Mine" });
    await outside(library({ prompt: { copyCount: 4 } }));
    await submitPrompt(page);
    expect([confirmRequestOf(page.get()), sent.length]).toEqual([null, 1]);
  });

  it("asks before saving the shared block over a newer version, not over new users only", async () => {
    const { page, sent, outside } = await editing();
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "many" });
    await outside(library({ block: { usedBy: [] } }));
    await submitSharedBlock(page);
    expect([confirmRequestOf(page.get()), sent.length]).toEqual([null, 1]);

    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "fixed" });
    await outside(library({ block: { key: "voice" } }));
    await submitSharedBlock(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Save over the newer version?",
      detail: "This block was changed outside the editor since you opened it.",
      action: "saveBlockOver",
    });
    await runConfirmedAction(page);
    expect(sent.at(-1)).toMatchObject({ type: "saveSharedBlock", block: { id: 10, key: "tone", mode: "fixed" } });
  });

  it("saves the shared block's options over a newer version's as new ones", async () => {
    const { page, sent, outside } = await editing();
    editSharedBlock(page, { ...page.get().sharedBlockEditor!.draft, mode: "many" });
    await outside(library({ block: { options: [{ id: 12, name: "", text: "cold", flagged: false }] } }));
    await submitSharedBlock(page);
    await runConfirmedAction(page);
    expect(sent).toMatchObject([{ type: "saveSharedBlock", block: { id: 10, mode: "many", options: [{ id: null, text: "warm" }] } }]);
  });
});

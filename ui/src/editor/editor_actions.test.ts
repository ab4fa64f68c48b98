import { describe, expect, it } from "vitest";
import type { Block, Change, ChangeResult, LibrarySnapshot, SharedBlock } from "../state/library_types";
import { deferred, prompt, snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { closeEditor, confirmPromptDeletion, editDraft, setDraft, submitPrompt } from "./editor_actions";
import { openEditor } from "./open_editor";
import { confirmRequestOf } from "../state/page_state";

const tone: SharedBlock = {
  id: 10,
  key: "Tone",
  mode: "one",
  shared: true,
  options: [{ id: 11, name: "", text: "warm", flagged: false }],
  usedBy: [{ promptId: 7, label: "Reply" }],
};
const length: Block = {
  id: 4,
  key: "length",
  mode: "one",
  shared: false,
  options: [{ id: 41, name: "Short", text: "Keep it short.", flagged: true }],
};

function library(prompts = [prompt(7, { name: "Reply", text: "{{tone}} {{length}}", blocks: [length], tagIds: [2] })]): LibrarySnapshot {
  return {
    ...snapshot("x", ["Work"], { viewMode: "manage" }),
    tags: [{ id: 2, name: "mail", promptCount: 1 }],
    sharedBlocks: [tone],
    prompts,
  };
}

/** A page in Manage whose changes `answer` answers (by default with the library unchanged). */
async function managePage(answer?: (change: Change) => Promise<ChangeResult> | ChangeResult) {
  const sent: Change[] = [];
  const shown = library();
  const { page } = await testPage(
    { snapshot: shown },
    {
      sendChange: async (change) => {
        sent.push(change);
        return answer ? answer(change) : { library: shown, promptId: null, conflict: null };
      },
    },
  );
  return { page, sent };
}

describe("submitPrompt", () => {
  it("sends the draft with the blocks it saves, then shows the prompt as saved", async () => {
    const savedPrompt = prompt(7, { name: "Reply", text: "{{tone}} {{length}} {{new}}", blocks: [length], tagIds: [2, 3] });
    const after = { ...library([savedPrompt]), tags: [...library().tags, { id: 3, name: "draft", promptCount: 1 }] };
    const { page, sent } = await managePage(() => ({ library: after, promptId: 7, conflict: null }));
    await openEditor(page, page.get().snapshot!.prompts[0]);
    const draft = page.get().promptEditor!.draft;
    const edited = { ...length, options: [...length.options, { id: null, name: "", text: "Say more.", flagged: false }] };
    setDraft(page, { ...draft, text: `${draft.text} {{new}}`, blocks: [edited], tagNames: ["mail", "draft"] });

    await submitPrompt(page);
    expect(sent).toEqual([
      {
        type: "savePrompt",
        id: 7,
        bankId: 1,
        promptTypeId: null,
        flagged: false,
        name: "Reply",
        text: "{{tone}} {{length}} {{new}}",
        // The shared block the text merely uses stays out; a marker without a block goes as a new one.
        blocks: [edited, { id: null, key: "new", mode: "one", shared: false, options: [] }],
        tagNames: ["mail", "draft"],
        // What the editor opened, with which the library merges the save.
        opened: {
          createdAt: "2026-01-01T00:00:00Z",
          prompt: {
            bankId: 1,
            promptTypeId: null,
            flagged: false,
            name: "Reply",
            text: "{{tone}} {{length}}",
            blocks: [length],
            tagNames: ["mail"],
          },
          sharedBlocks: [],
          tagIds: [2],
        },
      },
    ]);
    expect(page.get().toast?.message).toBe("Prompt saved");
    const editor = page.get().promptEditor!;
    expect(editor.draft).toBe(editor.original);
    expect(editor.draft).toMatchObject({ id: 7, text: "{{tone}} {{length}} {{new}}", tagNames: ["mail", "draft"] });
  });

  it("sends a shared block the draft edits with its version as the draft took it", async () => {
    const { page, sent } = await managePage();
    await openEditor(page, page.get().snapshot!.prompts[0]);
    const draft = page.get().promptEditor!.draft;
    const warmer = { ...tone, options: [{ ...tone.options[0], text: "warmer" }] };
    setDraft(page, { ...draft, blocks: [length, warmer] });
    // A newer version that the page hears of later is not what the draft was made from.
    page.set({ snapshot: { ...library(), sharedBlocks: [{ ...tone, mode: "many" }] } });
    setDraft(page, { ...page.get().promptEditor!.draft, blocks: [length, { ...warmer, key: "tone" }] });
    await submitPrompt(page);
    expect(sent).toMatchObject([{ blocks: [{ id: 10, key: "tone" }, length] }]);
    expect(sent[0]).toHaveProperty("opened.sharedBlocks", [
      { id: 10, key: "Tone", mode: "one", shared: true, options: [{ id: 11, name: "", text: "warm", flagged: false }] },
    ]);

    // A new prompt compares only the shared blocks it edits.
    await openEditor(page);
    editDraft(page, { bankId: 1, text: "New" });
    await submitPrompt(page);
    expect(sent[1]).toMatchObject({ id: null, opened: { prompt: null, sharedBlocks: [] } });
  });

  it("makes a second quick Save of a new prompt an update of the first", async () => {
    const answers: ReturnType<typeof deferred<ChangeResult>>[] = [];
    const { page, sent } = await managePage(() => {
      answers.push(deferred<ChangeResult>());
      return answers.at(-1)!.promise;
    });
    await openEditor(page);
    editDraft(page, { bankId: 1, text: "Hello" });
    const first = submitPrompt(page);
    await submitPrompt(page); // dropped while the first runs
    answers[0].resolve({ library: library([prompt(8, { text: "Hello" })]), promptId: 8, conflict: null });
    await first;
    const second = submitPrompt(page);
    answers[1].resolve({ library: library([prompt(8, { text: "Hello" })]), promptId: 8, conflict: null });
    await second;
    expect(sent.map((change) => change.type === "savePrompt" && change.id)).toEqual([null, 8]);
  });

  it("keeps the draft, unsaved, and shows the library's refusal", async () => {
    const { page } = await managePage(() => Promise.reject("The library holds at most 20 tags."));
    await openEditor(page, page.get().snapshot!.prompts[0]);
    editDraft(page, { tagNames: ["mail", "new"] });
    const before = page.get().promptEditor;
    await submitPrompt(page);
    expect(page.get().promptEditor).toBe(before);
    expect(page.get().error).toBe("Changes were not saved: The library holds at most 20 tags.");
    expect(page.get().toast).toBeNull();
  });

  it("closes the editor when the saved prompt is not in the answer", async () => {
    const { page } = await managePage(() => ({ library: library([]), promptId: 7, conflict: null }));
    await openEditor(page, page.get().snapshot!.prompts[0]);
    await submitPrompt(page);
    expect(page.get().promptEditor).toBeNull();
  });

  it("does nothing without a bank", async () => {
    const { page, sent } = await managePage();
    await openEditor(page);
    editDraft(page, { text: "Hello" });
    await submitPrompt(page);
    expect(sent).toEqual([]);
  });
});

describe("closing and deleting", () => {
  it("closes a saved draft at once, and asks before discarding an unsaved one", async () => {
    const { page } = await managePage();
    await openEditor(page, page.get().snapshot!.prompts[0]);
    page.setError("old");
    closeEditor(page);
    expect(page.get().promptEditor).toBeNull();
    expect(page.get().error).toBe("");

    await openEditor(page, page.get().snapshot!.prompts[0]);
    editDraft(page, { flagged: true });
    closeEditor(page);
    expect(page.get().promptEditor).not.toBeNull();
    expect(confirmRequestOf(page.get())).toEqual({
      title: "Discard prompt changes?",
      detail: "The unsaved prompt changes will be lost. Saved text will not change.",
      action: "discardEditor",
    });
  });

  it.each([
    ["the saved name, untrimmed", " Reply ", "Delete “ Reply ”?"],
    ["no blank name", " \u3000", "Delete this prompt?"],
  ])("asks to delete with %s", async (_, name, title) => {
    const { page } = await managePage();
    await openEditor(page, { ...page.get().snapshot!.prompts[0], name });
    editDraft(page, { name: "Typed meanwhile" });
    confirmPromptDeletion(page);
    expect(confirmRequestOf(page.get())).toEqual({
      title,
      detail: "This permanently deletes the prompt and its own blocks. Shared blocks stay in the library.",
      action: { type: "deletePrompts", ids: [7], createdAt: ["2026-01-01T00:00:00Z"] },
    });
  });
});

// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import type { LibrarySnapshot, SharedBlock } from "../state/library_types";
import { snapshot } from "../state/test_fixtures";
import { testPage } from "../state/test_page";
import { editDraft } from "./editor_actions";
import { insertBlock, newBlockName } from "./insert_block";
import { openEditor } from "./open_editor";

const shared = (key: string): SharedBlock => ({ id: 1, key, mode: "one", shared: true, options: [], usedBy: [] });

describe("newBlockName", () => {
  it.each([
    ["nothing taken", "", [], "block"],
    ["block in the text, block2 shared", "{{block}}", ["block2"], "block3"],
    ["any letter case or spacing", "{{ BLOCK }} {{Block2}}", [], "block3"],
    ["a marker the library would not read", "{{{block}}}", [], "block"],
    ["names that only start alike", "{{blocks}} {{block 2}}", [], "block"],
  ])("%s", (_, text, keys, name) => {
    expect(newBlockName(text, keys.map(shared))).toBe(name);
  });
});

describe("insertBlock", () => {
  async function editing(text: string) {
    const library: LibrarySnapshot = { ...snapshot("x", ["Work"], { viewMode: "manage", bankId: 1 }), sharedBlocks: [shared("tone")] };
    const { page } = await testPage({ snapshot: library });
    await openEditor(page);
    editDraft(page, { text });
    return page;
  }

  it("replaces the text area's selection, then puts the caret after the marker", async () => {
    const page = await editing("Say hello warmly.");
    vi.useFakeTimers();
    const area = document.createElement("textarea");
    document.body.append(area);
    area.value = "Say hello warmly.";
    area.setSelectionRange(10, 16);
    page.elements.promptText = area;
    insertBlock(page, "tone");
    expect(page.get().promptEditor!.draft.text).toBe("Say hello {{tone}}.");
    area.value = page.get().promptEditor!.draft.text;
    vi.advanceTimersToNextFrame();
    expect(document.activeElement).toBe(area);
    expect([area.selectionStart, area.selectionEnd]).toEqual([18, 18]);
    vi.useRealTimers();
    area.remove();
  });

  it("appends a new block's marker without a text area", async () => {
    const page = await editing("{{block}}");
    insertBlock(page, "");
    expect(page.get().promptEditor!.draft.text).toBe("{{block}}{{block2}}");
  });
});

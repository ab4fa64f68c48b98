import { describe, expect, it } from "vitest";
import type { Change, SharedBlock } from "../state/library_types";
import { prompt, snapshot } from "../state/test_fixtures";
import { settle, testPage } from "../state/test_page";
import { chooseOption } from "./use_actions";

const option = (id: number, text: string) => ({ id, name: "", text, flagged: false });
const tone: SharedBlock = { id: 10, key: "tone", mode: "one", shared: true, options: [option(11, "warm")], usedBy: [] };
const shown = prompt(7, {
  text: "{{who}} {{tone}}",
  blocks: [{ id: 20, key: "who", mode: "one", shared: false, options: [option(21, "you")] }],
});

describe("choosing an option", () => {
  it("names the option by its id and the text shown, for an own block and a shared one", async () => {
    const sent: Change[] = [];
    const library = { ...snapshot("x", ["Work"]), prompts: [shown], sharedBlocks: [tone] };
    const { page } = await testPage(
      { snapshot: library },
      { sendChange: async (change) => (sent.push(change), { library, promptId: null, conflict: null }) },
    );
    chooseOption(page, shown, 21, true);
    await settle();
    chooseOption(page, shown, 11, false);
    await settle();
    expect(sent).toEqual([
      { type: "setChoice", id: 7, optionId: 21, chosen: true, createdAt: shown.createdAt, optionText: "you" },
      { type: "setChoice", id: 7, optionId: 11, chosen: false, createdAt: shown.createdAt, optionText: "warm" },
    ]);
  });
});

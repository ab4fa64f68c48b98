// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Block, BlockMode, Prompt, SharedBlock } from "../state/library_types";
import { prompt } from "../state/test_fixtures";
import { PromptItem } from "./PromptItem";

afterEach(cleanup);

const block = (id: number, mode: BlockMode, names: string[], shared = false): Block => ({
  id,
  key: `part${id}`,
  mode,
  shared,
  options: names.map((name, i) => ({ id: id * 10 + i, name, text: `text ${id}.${i}`, flagged: i === 1 })),
});

const library: SharedBlock[] = [{ ...block(9, "many", ["Shared A", "Shared B"], true), id: 9, shared: true, usedBy: [] }];

function show(shown: Prompt, { showParts = false, expanded = false } = {}) {
  const handlers = { onCopy: vi.fn(), onChoose: vi.fn(), onEdit: vi.fn(), onToggleExpanded: vi.fn() };
  render(
    <PromptItem
      prompt={shown}
      sharedBlocks={library}
      tagNames={new Map([[1, "work"]])}
      showParts={showParts}
      expanded={expanded}
      {...handlers}
    />,
  );
  return handlers;
}

const three = prompt(1, {
  name: "Plan",
  blocks: [block(1, "one", ["Short", "", "Long"]), block(2, "many", ["x"]), block(3, "fixed", ["y"])],
  usedBlockIds: [1, 2, 3, 9],
  tagIds: [5, 1],
});

describe("PromptItem", () => {
  it("counts its choice blocks and the ones with a choice", () => {
    show(three);
    const toggle = screen.getByRole("button", { name: "Show the 3 choices of Plan" });
    expect(toggle.textContent).toBe("3");
    expect(toggle.title).toBe("Show the choices (0 of 3 made)");
    cleanup();
    show({ ...three, chosenOptionIds: [12, 10] }, { expanded: true });
    const open = screen.getByRole("button", { name: "Hide the 3 choices of Plan" });
    expect(open.textContent).toBe("1/3");
    expect(open.getAttribute("aria-expanded")).toBe("true");
    expect(document.querySelector(".prompt-chosen")!.textContent).toBe("Short · Long");
    expect([...document.querySelectorAll(".prompt-tag")].map((tag) => tag.textContent)).toEqual(["work"]);
  });

  it("says one choice in the singular", () => {
    show(prompt(2, { name: "Mail", blocks: [block(1, "one", ["a"])], usedBlockIds: [1] }));
    expect(screen.getByRole("button", { name: "Show the 1 choice of Mail" })).toBeTruthy();
  });

  it("has no choices toggle for fixed blocks and blocks without options", () => {
    show(prompt(3, { name: "Fixed", blocks: [block(1, "fixed", ["a"]), block(2, "one", [])], usedBlockIds: [1, 2] }));
    expect(screen.queryByRole("button", { name: /choice/ })).toBeNull();
    expect(screen.getAllByRole("button").map((b) => b.getAttribute("aria-label"))).toEqual(["Copy Fixed", "Edit Fixed"]);
  });

  it("shows every choice with the header's switch, its own toggle then off", () => {
    show(three, { showParts: true });
    const toggle = screen.getByRole("button", { name: "Hide the 3 choices of Plan" });
    expect(toggle).toHaveProperty("disabled", true);
    expect(toggle.title).toBe("Choices are shown for every prompt (use the header button to change)");
    const one = screen.getByRole("radiogroup", { name: "part1" });
    expect([...one.querySelectorAll("button")].map((b) => [b.getAttribute("role"), b.getAttribute("aria-label")])).toEqual([
      ["radio", "Short"],
      ["radio", "Option 2"],
      ["radio", "Long"],
    ]);
    expect(one.querySelector(".block-choice-key")!.getAttribute("title")).toBe("Block {{part1}}: choose one, or none");
    const shared = screen.getByRole("group", { name: "part9" });
    expect(shared.querySelector(".block-choice-key")!.getAttribute("title")).toBe("Shared block {{part9}}: choose any");
    expect(screen.getAllByRole("switch").map((b) => b.getAttribute("aria-label"))).toEqual(["x", "Shared A", "Shared B"]);
    expect(screen.getByRole("radio", { name: "Option 2" }).querySelector(".part-label")!.hasAttribute("data-unnamed")).toBe(true);
  });

  it("chooses an option that is off and clears one that is on", () => {
    const { onChoose, onCopy } = show({ ...three, chosenOptionIds: [10] }, { expanded: true });
    fireEvent.click(screen.getByRole("radio", { name: "Short" }));
    fireEvent.click(screen.getByRole("radio", { name: "Long" }));
    fireEvent.click(screen.getByRole("button", { name: "Copy Plan" }));
    expect(onChoose.mock.calls.map(([, id, chosen]) => [id, chosen])).toEqual([
      [10, false],
      [12, true],
    ]);
    expect(onCopy).toHaveBeenCalledTimes(1);
  });
});

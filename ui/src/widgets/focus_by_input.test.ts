// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { enableFocusByInput, focusByInput } from "./focus_by_input";

let stop: () => void;
beforeEach(() => {
  document.body.innerHTML =
    '<button id="opener">Open</button><button id="other">Other</button>' +
    '<div id="popover" popover=""><button id="entry">Entry</button></div>' +
    '<dialog id="dialog"><button id="inside">Inside</button></dialog>';
  stop = enableFocusByInput(document);
});
afterEach(() => {
  stop();
  vi.restoreAllMocks();
});

const element = (id: string) => document.getElementById(id)!;
const press = (kind: "key" | "pointer", on = "other") =>
  element(on).dispatchEvent(new Event(kind === "key" ? "keydown" : "pointerdown", { bubbles: true }));
const toggle = (id: string, newState: "open" | "closed") =>
  element(id).dispatchEvent(Object.assign(new Event("beforetoggle"), { newState }));

describe("focusing as the latest input asks", () => {
  it.each([
    ["a key", ["key"], true],
    ["a pointer", ["pointer"], false],
    ["a key after a pointer", ["pointer", "key"], true],
    ["a pointer after a key", ["key", "pointer"], false],
  ] as const)("after %s", (_, presses, ring) => {
    presses.forEach((kind) => press(kind));
    const focus = vi.spyOn(element("opener"), "focus");
    focusByInput(element("opener"));
    expect(focus).toHaveBeenCalledExactlyOnceWith({ focusVisible: ring });
    expect(document.activeElement).toBe(element("opener"));
  });

  it("shows no ring before anything is pressed", async () => {
    vi.resetModules();
    const fresh = await import("./focus_by_input");
    const focus = vi.spyOn(element("opener"), "focus");
    fresh.focusByInput(element("opener"));
    expect(focus).toHaveBeenCalledExactlyOnceWith({ focusVisible: false });
  });

  it("leaves and focuses again the focused element only when its ring must change", () => {
    const opener = element("opener");
    opener.focus(); // jsdom never marks focus visible
    const blur = vi.spyOn(opener, "blur");
    const focus = vi.spyOn(opener, "focus");
    press("pointer");
    focusByInput(opener);
    expect(blur).not.toHaveBeenCalled();
    expect(focus).not.toHaveBeenCalled();
    press("key");
    focusByInput(opener);
    expect(blur).toHaveBeenCalledOnce();
    expect(focus).toHaveBeenCalledExactlyOnceWith({ focusVisible: true });
    expect(document.activeElement).toBe(opener);
  });

  it("takes nothing when there is no element", () => {
    element("other").focus();
    focusByInput(null);
    focusByInput(undefined);
    expect(document.activeElement).toBe(element("other"));
  });
});

describe("a closing popover", () => {
  it.each([
    ["a pointer", "pointer", false],
    ["a key", "key", true],
  ] as const)("gives the focus back to its opener as %s asks", (_, kind, ring) => {
    element("opener").focus();
    toggle("popover", "open");
    element("entry").focus();
    press(kind, "entry");
    const focus = vi.spyOn(element("opener"), "focus");
    toggle("popover", "closed");
    expect(focus).toHaveBeenCalledExactlyOnceWith({ focusVisible: ring });
    expect(document.activeElement).toBe(element("opener"));
  });

  it("leaves the focus that is already outside it", () => {
    element("opener").focus();
    toggle("popover", "open");
    element("other").focus();
    toggle("popover", "closed");
    expect(document.activeElement).toBe(element("other"));
  });

  it("is one with the popover attribute: a dialog's own toggle is left to the dialog", () => {
    element("opener").focus();
    toggle("dialog", "open");
    element("inside").focus();
    toggle("dialog", "closed");
    expect(document.activeElement).toBe(element("inside"));
  });

  it("is no longer followed once the page stops", () => {
    element("opener").focus();
    toggle("popover", "open");
    element("entry").focus();
    stop();
    toggle("popover", "closed");
    expect(document.activeElement).toBe(element("entry"));
  });
});

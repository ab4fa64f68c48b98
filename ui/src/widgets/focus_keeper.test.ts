// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { enableFocusByInput } from "./focus_by_input";
import { enableFocusKeeper } from "./focus_keeper";

let stops: (() => void)[];
beforeEach(() => {
  document.body.innerHTML =
    '<div id="row"><button id="first">First</button><button id="last">Last</button><button id="clear">Clear</button></div>' +
    '<button id="other">Other</button><p>Text</p><div id="ground"><button id="only">Only</button></div><p>End</p>';
  stops = [enableFocusByInput(document), enableFocusKeeper(document)];
});
afterEach(() => {
  stops.forEach((stop) => stop());
  vi.restoreAllMocks();
});

const button = (id: string) => document.getElementById(id) as HTMLButtonElement;
const settled = () => new Promise((done) => setTimeout(done));
// What the web view does to a focused control that is disabled: the focus leaves it for nothing,
// and the control is disabled when it hears so.
const disable = (id: string) => {
  const control = button(id);
  const focused = document.activeElement === control;
  control.blur();
  control.disabled = true;
  if (focused) control.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
};
const focusedId = () => document.activeElement?.id || document.activeElement?.tagName;

describe("a control disabled while it has the focus", () => {
  it("takes the focus back once it is enabled again, with the ring after a key", async () => {
    button("first").focus();
    document.dispatchEvent(new Event("keydown"));
    disable("first");
    await settled();
    expect(focusedId()).toBe("BODY");
    const focus = vi.spyOn(button("first"), "focus");
    button("first").disabled = false;
    await settled();
    expect(focusedId()).toBe("first");
    expect(focus).toHaveBeenCalledExactlyOnceWith({ focusVisible: true, preventScroll: true });
  });

  it.each([
    ["the focus went to another control", () => button("other").focus(), "other"],
    ["a pointer was pressed", () => button("other").dispatchEvent(new Event("pointerdown", { bubbles: true })), "BODY"],
  ])("leaves it where it is when meanwhile %s", async (_, meanwhile, focused) => {
    button("first").focus();
    disable("first");
    meanwhile();
    button("first").disabled = false;
    await settled();
    expect(focusedId()).toBe(focused);
  });

  it("is not followed once the page stops", async () => {
    button("first").focus();
    disable("first");
    stops.forEach((stop) => stop());
    stops = [];
    button("first").disabled = false;
    await settled();
    expect(focusedId()).toBe("BODY");
  });
});

describe("a focus that leaves for nothing from a control that stays enabled", () => {
  it("is the user's: nothing takes it back", async () => {
    button("first").focus();
    button("first").blur();
    disable("other");
    button("other").disabled = false;
    await settled();
    expect(focusedId()).toBe("BODY");
  });
});

describe("a focused control that goes away", () => {
  it("hands the focus to the control before it, once that one is enabled", async () => {
    button("clear").focus();
    disable("clear");
    disable("last");
    button("clear").remove();
    await settled();
    expect(focusedId()).toBe("BODY");
    button("last").disabled = false;
    await settled();
    expect(focusedId()).toBe("last");
  });

  it("removed while it has the focus, hands it on at once", async () => {
    button("clear").focus();
    button("clear").remove();
    await settled();
    expect(focusedId()).toBe("last");
  });

  it("hands the focus to the control after it when none stands before it", async () => {
    button("first").focus();
    button("first").remove();
    await settled();
    expect(focusedId()).toBe("last");
  });

  it("with no control beside it, leaves the focus on the page", async () => {
    button("only").focus();
    document.getElementById("ground")!.remove();
    await settled();
    expect(focusedId()).toBe("BODY");
  });

  it("hands nothing on after a pointer was pressed", async () => {
    button("clear").focus();
    button("other").dispatchEvent(new Event("pointerdown", { bubbles: true }));
    button("clear").remove();
    await settled();
    expect(focusedId()).not.toBe("last");
  });
});

import { describe, expect, it, vi } from "vitest";
import { quitNow, requestQuit } from "./quit_flow";

function host(overrides: { busy?: boolean; canQuit?: boolean; unsaved?: boolean; quitFails?: boolean } = {}) {
  return {
    error: "",
    isBusy: () => overrides.busy ?? false,
    canQuit: vi.fn(() => overrides.canQuit ?? true),
    hasUnsavedWork: () => overrides.unsaved ?? false,
    setError(text: string) {
      this.error = text;
    },
    confirm: vi.fn(),
    quitApp: vi.fn(() => (overrides.quitFails ? Promise.reject("exit refused") : Promise.resolve())),
  };
}

describe("requestQuit", () => {
  it.each([
    ["while busy", { busy: true }],
    ["while an update is being installed", { canQuit: false }],
    ["while busy with unsaved work", { busy: true, unsaved: true }],
  ])("refuses %s", (_, state) => {
    const h = host(state);
    requestQuit(h);
    expect(h.error).toBe("Wait for the current operation to finish before quitting.");
    expect(h.confirm).not.toHaveBeenCalled();
    expect(h.quitApp).not.toHaveBeenCalled();
  });

  it("asks first when there is unsaved work", () => {
    const h = host({ unsaved: true });
    requestQuit(h);
    expect(h.confirm).toHaveBeenCalledExactlyOnceWith({
      title: "Discard changes and quit?",
      detail: "Your unsaved edits will be lost. Saved material stays in your library.",
      action: "quit",
    });
    expect(h.quitApp).not.toHaveBeenCalled();
  });

  it("quits at once with nothing unsaved", () => {
    const h = host();
    requestQuit(h);
    expect(h.quitApp).toHaveBeenCalledOnce();
    expect(h.error).toBe("");
  });
});

describe("quitNow", () => {
  it("refuses when an installation started meanwhile", async () => {
    const h = host({ canQuit: false });
    await quitNow(h);
    expect(h.error).toBe("Wait for installation to finish before quitting.");
    expect(h.quitApp).not.toHaveBeenCalled();
  });

  it("shows a failed quit_app behind its lead", async () => {
    const h = host({ quitFails: true });
    await quitNow(h);
    expect(h.error).toBe("Could not quit: exit refused");
  });
});

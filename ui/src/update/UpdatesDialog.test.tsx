// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App } from "../App";
import type { PageCalls } from "../state/page";
import type { PageState } from "../state/page_state";
import { opened, snapshot } from "../state/test_fixtures";
import { settle, testPage } from "../state/test_page";
import type { UpdateFlowCalls } from "./update_flow";
import type { DownloadEvent, Update } from "./updater";
import { shellConfigSource, updateFeedIn } from "../../shell_config";
import { updateServerHost } from "./UpdatesDialog";
import { updatesDialogShown } from "../dialogs/shown_dialog";

afterEach(cleanup);

const library = snapshot("x", ["Work"], { bankId: 1 });
const release: Update = { rid: 1, version: "1.15.0", currentVersion: "1.14.0", body: "Faster search.\nFewer clicks." };

/** The page of an installed copy (unless the state says otherwise) whose check finds `found`. */
async function showPage(state: Partial<PageState>, found: Update | null = release, pageCalls: Partial<PageCalls> = {}) {
  let report: (event: DownloadEvent) => void = () => undefined;
  const calls: UpdateFlowCalls = {
    updater: {
      check: vi.fn(async () => found),
      download: vi.fn((_, onEvent) => {
        report = onEvent;
        return new Promise<void>(() => undefined);
      }),
      install: vi.fn(() => new Promise<never>(() => undefined)),
      release: vi.fn(async () => undefined),
    },
    trace: vi.fn(async () => undefined),
    restartApp: vi.fn(async () => undefined),
  };
  const { page } = await testPage({ testLibrary: false, macOS: false, appVersion: "1.14.0", ...state }, pageCalls, false);
  render(<App page={page} updateCalls={calls} />);
  await act(settle);
  return { page, calls, report: (event: DownloadEvent) => act(() => report(event)) };
}

const dialog = () => within(screen.getByRole("dialog", { name: "Updates" }));
const button = (name: string) => screen.getByRole("button", { name, hidden: true }) as HTMLButtonElement;

describe("a release the check found", () => {
  it("puts the dot on the menu button and an entry in the menu that opens the dialog", async () => {
    await showPage({ snapshot: library });
    const trigger = button("Application menu — update available");
    expect(trigger.querySelector(".update-dot")?.getAttribute("aria-hidden")).toBe("true");
    fireEvent.click(button("Update available · v1.15.0"));
    expect(dialog().getByRole("heading", { name: "Version 1.15.0" })).toBeTruthy();
  });

  it("is offered on the start-up screen when the library could not be opened", async () => {
    const { page } = await showPage({}, release, { fetchSnapshot: async () => Promise.reject("file is not a database") });
    fireEvent.click(screen.getByRole("button", { name: "Update to v1.15.0" }));
    expect(updatesDialogShown(page.get())).toBe(true);
  });

  it("is not looked for by a testing copy", async () => {
    const { calls } = await showPage({ snapshot: library, testLibrary: true });
    expect(calls.updater.check).not.toHaveBeenCalled();
    expect(button("Application menu").querySelector(".update-dot")).toBeNull();
  });
});

describe("the updates dialog", () => {
  it("shows the versions, the notes and the hints", async () => {
    await showPage({ snapshot: library, dialog: opened({ kind: "updates" }), updaterLogPath: "/home/u/updater.jsonl" });
    const texts = [...screen.getByRole("dialog", { name: "Updates" }).querySelectorAll("p, h3, .update-notes")].map(
      (element) => element.textContent,
    );
    expect(texts).toEqual([
      "Installed version: v1.14.0",
      "Version 1.15.0",
      "Faster search.\nFewer clicks.",
      "Checks contact updates.quillstacks.invalid. Your prompts are never sent. Installation closes and restarts the app.",
      "Local diagnostic log: /home/u/updater.jsonl",
    ]);
    expect(dialog().getAllByRole("button").map((b) => b.textContent)).toEqual(["", "Close", "Download and install"]);
  });

  it("says when a release has no notes", async () => {
    await showPage({ snapshot: library, dialog: opened({ kind: "updates" }) }, { ...release, body: null });
    expect(dialog().getByText("No release notes were provided.")).toBeTruthy();
  });

  it("shows the download's progress and cannot be closed meanwhile", async () => {
    const { page, report } = await showPage({ snapshot: library, dialog: opened({ kind: "updates" }) });
    fireEvent.click(button("Download and install"));
    await act(settle);
    expect(dialog().getByRole("status").textContent).toBe("Downloading and verifying update…");
    const bar = () => dialog().getByRole("progressbar") as HTMLProgressElement;
    expect(bar().hasAttribute("value")).toBe(false);
    await report({ event: "Started", data: { contentLength: 400 } });
    await report({ event: "Progress", data: { chunkLength: 100 } });
    expect([bar().max, bar().value]).toEqual([400, 100]);
    for (const name of ["Close dialog", "Close", "Download and install"]) expect(button(name).disabled).toBe(true);
    fireEvent(screen.getByRole("dialog", { name: "Updates" }), new Event("cancel", { cancelable: true }));
    expect(updatesDialogShown(page.get())).toBe(true);
    expect(button("Update available · v1.15.0").disabled).toBe(true);
    // The tray's Quit is refused, and the dialog says so.
    act(() => page.requestQuit());
    expect(dialog().getByRole("alert").textContent).toBe("Wait for the current operation to finish before quitting.");
  });

  it("offers Quit app during the download only where the platform lets the user quit then", async () => {
    // The title bar measures itself where "macOS" is true; jsdom has no ResizeObserver.
    vi.stubGlobal("ResizeObserver", class { observe() {} disconnect() {} });
    for (const macOS of [false, true]) {
      await showPage({ snapshot: library, dialog: opened({ kind: "updates" }), macOS });
      fireEvent.click(button("Download and install"));
      await act(settle);
      expect(dialog().queryByRole("button", { name: "Quit app" }) !== null).toBe(macOS);
      cleanup();
    }
    vi.unstubAllGlobals();
  });

  it("keeps the bar without a value while the length is unknown", async () => {
    const { report } = await showPage({ snapshot: library, dialog: opened({ kind: "updates" }) });
    fireEvent.click(button("Download and install"));
    await act(settle);
    await report({ event: "Started", data: { contentLength: null } });
    await report({ event: "Progress", data: { chunkLength: 100 } });
    expect(dialog().getByRole("progressbar").hasAttribute("value")).toBe(false);
  });

  it("refuses to install over unsaved work and says so inside the dialog", async () => {
    const { calls } = await showPage({
      snapshot: library,
      dialog: opened({ kind: "name", form: { target: "bank", id: null, name: "Ideas", originalName: "" } }, { kind: "updates" }),
    });
    fireEvent.click(button("Download and install"));
    await act(settle);
    expect(dialog().getByRole("alert").textContent).toBe(
      "Save or discard your work before installing. Close this dialog to return to it.",
    );
    expect(calls.updater.download).not.toHaveBeenCalled();
  });

  it("closes with Close, keeping the page's error, and with its cancel, clearing it", async () => {
    const { page } = await showPage({ snapshot: library, dialog: opened({ kind: "updates" }) });
    act(() => page.setError("Changes were not saved: x"));
    expect(dialog().getByRole("alert").textContent).toBe("Changes were not saved: x");
    fireEvent.click(button("Close"));
    expect(page.get()).toMatchObject({ dialog: null, error: "Changes were not saved: x" });
    act(() => page.set({ dialog: opened({ kind: "updates" }) }));
    fireEvent.click(button("Close dialog"));
    expect(page.get()).toMatchObject({ dialog: null, error: "" });
  });
});

it("names the host of the feed that the shell's configuration holds, whatever it is", () => {
  const source = readFileSync(shellConfigSource, "utf8");
  expect(updateFeedIn(source)).toBe("https://updates.quillstacks.invalid/updates/latest.json");
  expect(updateServerHost).toBe("updates.quillstacks.invalid");
  const moved = source.replace("https://updates.quillstacks.invalid/", "https://feed.example.org:8443/");
  expect(updateFeedIn(moved)).toBe("https://feed.example.org:8443/updates/latest.json");
  expect(() => updateFeedIn(source.replace("kUpdateFeed", "kFeed"))).toThrow(/^No update feed/);
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createUpdateFlow,
  initialUpdateState,
  updateBlocker,
  type UpdateFlowCalls,
  type UpdateState,
} from "./update_flow";
import type { DownloadEvent, Update } from "./updater";

const release: Update = { rid: 1, version: "1.15.0", currentVersion: "1.14.0", body: "Faster search." };
const unsaved = "Save or discard your work before installing. Close this dialog to return to it.";

/** A promise the test settles when it wants to. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setup(options: { macOS?: boolean; found?: Update | null; checkFails?: string } = {}) {
  let state: UpdateState = initialUpdateState;
  let blocker: string | null = null;
  const traces: string[] = [];
  let onEvent: (event: DownloadEvent) => void = () => undefined;
  const download = deferred<void>();
  const install = deferred<void>();
  const calls: UpdateFlowCalls = {
    updater: {
      check: vi.fn(() =>
        options.checkFails ? Promise.reject(options.checkFails) : Promise.resolve(options.found === undefined ? release : options.found),
      ),
      download: vi.fn((_, handler, timeoutMs) => {
        expect(timeoutMs).toBe(120000);
        onEvent = handler;
        return download.promise;
      }),
      install: vi.fn(() => install.promise),
      release: vi.fn(() => Promise.resolve()),
    },
    trace: vi.fn(async (event: string, detail?: string) => {
      traces.push(detail === undefined ? event : `${event} ${detail}`);
    }),
    restartApp: vi.fn(() => Promise.reject("no such process")),
  };
  const flow = createUpdateFlow(
    {
      isMacOS: () => options.macOS ?? false,
      updateBlocker: () => blocker,
      setState: (change) => {
        state = change(state);
      },
    },
    calls,
  );
  return {
    flow,
    calls,
    traces,
    download,
    install,
    state: () => state,
    block: (text: string | null) => {
      blocker = text;
    },
    report: (event: DownloadEvent) => onEvent(event),
    async found() {
      flow.enable();
      await settle();
    },
  };
}

describe("the check", () => {
  it("runs once, when the flow is first enabled, and finds nothing newer", async () => {
    const t = setup({ found: null });
    await t.found();
    t.flow.enable();
    await settle();
    expect(t.calls.updater.check).toHaveBeenCalledExactlyOnceWith(15000);
    expect(t.traces).toEqual(["check.started timeoutMs=15000", "check.current"]);
    expect(t.state()).toEqual(initialUpdateState);
  });

  it("holds a newer release and shows it with its notes", async () => {
    const t = setup();
    await t.found();
    expect(t.traces).toEqual(["check.started timeoutMs=15000", "check.available current=1.14.0 available=1.15.0"]);
    expect(t.state()).toEqual({ ...initialUpdateState, phase: "available", release: { version: "1.15.0", notes: "Faster search." } });

    const without = setup({ found: { ...release, body: null } });
    await without.found();
    expect(without.state().release).toEqual({ version: "1.15.0", notes: "" });
  });

  it("only writes a failure down, and shows nothing", async () => {
    const t = setup({ checkFails: "Fetching the update feed timed out after 15000 ms." });
    await t.found();
    expect(t.traces).toEqual([
      "check.started timeoutMs=15000",
      "check.failed Fetching the update feed timed out after 15000 ms.",
    ]);
    expect(t.state()).toEqual(initialUpdateState);
  });

  it("shows nothing once disposed, and releases the release it held", async () => {
    const t = setup();
    await t.found();
    t.flow.dispose();
    await t.flow.installUpdate();
    expect(t.state()).toEqual({ ...initialUpdateState, phase: "available", release: { version: "1.15.0", notes: "Faster search." } });
    expect(t.calls.updater.release).toHaveBeenCalledExactlyOnceWith(release);
  });

  it("never runs while the flow is not enabled; installing then does nothing", async () => {
    const t = setup();
    await t.flow.installUpdate();
    expect(t.calls.updater.check).not.toHaveBeenCalled();
    expect(t.traces).toEqual([]);
  });
});

describe("installUpdate", () => {
  it("refuses before the download while work is unsaved, leaving the phase", async () => {
    const t = setup();
    await t.found();
    t.block(unsaved);
    await t.flow.installUpdate();
    expect(t.traces.slice(2)).toEqual([`install.blocked ${unsaved}`]);
    expect(t.state()).toMatchObject({ phase: "available", error: unsaved });
    expect(t.calls.updater.download).not.toHaveBeenCalled();
    expect(updateBlocker(true, true)).toBe("Wait for the current operation to finish before updating.");
    expect(updateBlocker(false, true)).toBe(unsaved);
    expect(updateBlocker(false, false)).toBeNull();
  });

  it("downloads with progress, verifies and installs; quitting is refused meanwhile", async () => {
    const t = setup();
    await t.found();
    const attempt = t.flow.installUpdate();
    expect(t.flow.canQuit()).toBe(false);
    void t.flow.installUpdate(); // a second click returns at once
    await settle();
    expect(t.state()).toMatchObject({ phase: "downloading", error: "", downloaded: 0, total: null });
    t.report({ event: "Started", data: { contentLength: 300 } });
    t.report({ event: "Progress", data: { chunkLength: 100 } });
    t.report({ event: "Progress", data: { chunkLength: 200 } });
    expect(t.state()).toMatchObject({ downloaded: 300, total: 300 });
    t.report({ event: "Finished" });
    t.download.resolve();
    await settle();
    expect(t.state().phase).toBe("installing");
    expect(t.flow.canQuit()).toBe(false);
    expect(t.traces.slice(2)).toEqual([
      "update.requested version=1.15.0 cached=false",
      "download.started version=1.15.0 timeoutMs=120000",
      "download.response total=300",
      "download.finished downloaded=300; signature verification starting",
      "verification.completed downloaded=300",
      "install.started version=1.15.0",
    ]);
    expect(t.calls.updater.install).toHaveBeenCalledExactlyOnceWith(release);
    expect(t.calls.updater.download).toHaveBeenCalledOnce();

    // Here the program ends during the install; should the install return, the flow stays where it is.
    t.install.resolve();
    await attempt;
    expect(t.traces.slice(8)).toEqual(["install.completed version=1.15.0"]);
    expect(t.state()).toMatchObject({ phase: "installing", error: "" });
    expect(t.flow.canQuit()).toBe(true);
  });

  it("fails in the phase of verification when the signature does not verify", async () => {
    const t = setup();
    await t.found();
    const attempt = t.flow.installUpdate();
    await settle();
    t.report({ event: "Started", data: { contentLength: null } });
    t.report({ event: "Progress", data: { chunkLength: 7 } });
    t.report({ event: "Finished" });
    t.download.reject("The update package's signature does not verify against the packaged key.");
    await attempt;
    expect(t.traces.slice(4)).toEqual([
      "download.response total=unknown",
      "download.finished downloaded=7; signature verification starting",
      "update.failed phase=verifying error=The update package's signature does not verify against the packaged key.",
    ]);
    expect(t.state()).toMatchObject({
      phase: "available",
      error: "Update was not installed: The update package's signature does not verify against the packaged key.",
    });
    expect(t.flow.canQuit()).toBe(true);
  });

  it("stops after the download when work became unsaved, and installs the held package next time", async () => {
    const t = setup();
    await t.found();
    const first = t.flow.installUpdate();
    await settle();
    t.block(unsaved);
    t.download.resolve();
    await first;
    expect(t.traces.at(-1)).toBe(`install.blockedAfterDownload ${unsaved}`);
    expect(t.state()).toMatchObject({ phase: "available", error: unsaved });

    t.block(null);
    void t.flow.installUpdate();
    await settle();
    expect(t.traces.slice(-2)).toEqual(["update.requested version=1.15.0 cached=true", "install.started version=1.15.0"]);
    expect(t.calls.updater.download).toHaveBeenCalledOnce();
    expect(t.state()).toMatchObject({ phase: "installing", error: "" });
  });

  it("fails in the phase of installing when the install fails", async () => {
    const t = setup();
    await t.found();
    const attempt = t.flow.installUpdate();
    await settle();
    t.download.resolve();
    await settle();
    t.install.reject("the new version did not start.");
    await attempt;
    expect(t.traces.at(-1)).toBe("update.failed phase=installing error=the new version did not start.");
    expect(t.state()).toMatchObject({
      phase: "available",
      error: "Update was not installed: the new version did not start.",
    });
    expect(t.flow.canQuit()).toBe(true);
  });

  it("restarts through restart_app where the platform asks for it, and says when that fails", async () => {
    const t = setup({ macOS: true });
    await t.found();
    const attempt = t.flow.installUpdate();
    await settle();
    expect(t.flow.canQuit()).toBe(true);
    t.download.resolve();
    await settle();
    expect(t.flow.canQuit()).toBe(false);
    t.install.resolve();
    await attempt;
    expect(t.traces.slice(-3)).toEqual([
      "install.completed version=1.15.0",
      "restart.starting version=1.15.0",
      "restart.failed no such process",
    ]);
    expect(t.state()).toMatchObject({
      phase: "installed",
      error: "Update installed, but could not restart: no such process. Quit and reopen the app to use it.",
    });
  });
});

describe("the heartbeat", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("writes the phase and the bytes every 5 seconds during an attempt, and stops with it", async () => {
    const t = setup();
    t.flow.enable();
    await vi.runAllTimersAsync();
    const attempt = t.flow.installUpdate();
    await vi.advanceTimersByTimeAsync(4999);
    expect(t.traces.filter((line) => line.startsWith("update.heartbeat"))).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    t.report({ event: "Started", data: { contentLength: 50 } });
    t.report({ event: "Progress", data: { chunkLength: 20 } });
    await vi.advanceTimersByTimeAsync(5000);
    t.download.reject("Fetching the update package timed out after 120000 ms.");
    await attempt;
    await vi.advanceTimersByTimeAsync(10000);
    expect(t.traces.filter((line) => line.startsWith("update.heartbeat"))).toEqual([
      "update.heartbeat phase=downloading downloaded=0 total=unknown",
      "update.heartbeat phase=downloading downloaded=20 total=50",
    ]);
  });
});

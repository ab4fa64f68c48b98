import { describe, expect, it, vi } from "vitest";
import type { UnlistenFn } from "../native/bridge";
import type { RuntimeInfo } from "./library_types";
import { startPage } from "./startup";
import { deferred } from "./test_fixtures";

function setUp() {
  const page = { alive: true, error: "", info: null as RuntimeInfo | null };
  const host = {
    isAlive: () => page.alive,
    setError: (error: string) => (page.error = error),
    setRuntimeInfo: (info: RuntimeInfo) => (page.info = info),
    loadLibrary: vi.fn(),
    requestQuit: vi.fn(),
    reloadAfterOutsideChange: vi.fn(),
  };
  const info = deferred<RuntimeInfo>();
  const subscriptions = new Map<
    string,
    { handler: (payload: unknown) => void; answer: ReturnType<typeof deferred<UnlistenFn>> }
  >();
  const calls = {
    fetchRuntimeInfo: () => info.promise,
    listen: <T>(event: string, handler: (payload: T) => void) => {
      const answer = deferred<UnlistenFn>();
      subscriptions.set(event, { handler: handler as (payload: unknown) => void, answer });
      return answer.promise;
    },
  };
  return { page, host, info, subscriptions, start: () => startPage(host, calls) };
}

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe("startPage", () => {
  it("starts every step without waiting for an answer", () => {
    const { host, subscriptions, start } = setUp();
    start();
    expect(host.loadLibrary).toHaveBeenCalledOnce();
    expect([...subscriptions.keys()]).toEqual(["quit-requested", "shortcut-error", "library-changed"]);
  });

  it("takes the four runtime fields from runtime_info", async () => {
    const { page, info, start } = setUp();
    start();
    const answer = { testLibrary: true, macOS: false, updaterLogPath: "/tmp/u.jsonl", appVersion: "1.14.0" };
    info.resolve(answer);
    await settle();
    expect(page.info).toEqual(answer);
  });

  it("shows a runtime_info failure, and a later failure replaces it", async () => {
    const { page, info, subscriptions, start } = setUp();
    start();
    info.reject("no runtime");
    await settle();
    expect(page.error).toBe("Could not determine the library mode: no runtime");
    expect(page.info).toBeNull();
    subscriptions.get("library-changed")!.answer.reject("refused");
    await settle();
    expect(page.error).toBe("Could not watch the library for outside changes: refused");
  });

  it.each([
    ["quit-requested", "Could not connect native controls: denied"],
    ["shortcut-error", "Could not connect the global shortcut: denied"],
    ["library-changed", "Could not watch the library for outside changes: denied"],
  ])("a failed subscription to %s shows %s", async (event, text) => {
    const { page, subscriptions, start } = setUp();
    start();
    subscriptions.get(event)!.answer.reject(new Error("denied"));
    await settle();
    expect(page.error).toBe(text);
  });

  it("routes each event to its action", () => {
    const { page, host, subscriptions, start } = setUp();
    start();
    subscriptions.get("quit-requested")!.handler(null);
    subscriptions.get("library-changed")!.handler(null);
    subscriptions.get("shortcut-error")!.handler("Double-Control shortcut unavailable: no keyboard");
    expect(host.requestQuit).toHaveBeenCalledOnce();
    expect(host.reloadAfterOutsideChange).toHaveBeenCalledOnce();
    expect(page.error).toBe("Double-Control shortcut unavailable: no keyboard");
  });

  it("removes its subscriptions when the page goes away, late ones at once", async () => {
    const { page, info, subscriptions, start } = setUp();
    const stop = start();
    const unlisten = { quit: vi.fn(), shortcut: vi.fn(), changed: vi.fn() };
    subscriptions.get("quit-requested")!.answer.resolve(unlisten.quit);
    subscriptions.get("shortcut-error")!.answer.resolve(unlisten.shortcut);
    await settle();
    expect(unlisten.quit).not.toHaveBeenCalled();

    page.alive = false;
    stop();
    expect(unlisten.quit).toHaveBeenCalledOnce();
    expect(unlisten.shortcut).toHaveBeenCalledOnce();

    subscriptions.get("library-changed")!.answer.resolve(unlisten.changed);
    info.reject("late");
    await settle();
    expect(unlisten.changed).toHaveBeenCalledOnce();
    expect(page.error).toBe("");
  });
});

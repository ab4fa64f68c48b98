import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Change, ChangeResult, LibrarySnapshot } from "./library_types";
import { createLibrarySession } from "./library_session";
import { changeResult, deferred, snapshot } from "./test_fixtures";

const marker = (s: LibrarySnapshot | null) => s?.tags[0]?.name ?? null;

function setUp() {
  const page = {
    alive: true,
    busy: false,
    error: "",
    searchText: "draft search",
    snapshot: null as LibrarySnapshot | null,
    toasts: [] as string[],
  };
  const clipboard: { text: string; answer: ReturnType<typeof deferred<void>> }[] = [];
  const loads: ReturnType<typeof deferred<LibrarySnapshot>>[] = [];
  const changes: { change: Change; answer: ReturnType<typeof deferred<ChangeResult>> }[] = [];
  const session = createLibrarySession(
    {
      isAlive: () => page.alive,
      setBusy: (busy) => (page.busy = busy),
      setError: (error) => (page.error = error),
      setSnapshot: (s) => (page.snapshot = s),
      clearSearchText: () => (page.searchText = ""),
      showToast: (message) => page.toasts.push(message),
    },
    {
      fetchSnapshot: () => {
        const load = deferred<LibrarySnapshot>();
        loads.push(load);
        return load.promise;
      },
      sendChange: (change) => {
        const answer = deferred<ChangeResult>();
        changes.push({ change, answer });
        return answer.promise;
      },
      writeClipboardText: (text) => {
        const answer = deferred<void>();
        clipboard.push({ text, answer });
        return answer.promise;
      },
    },
  );
  return { page, loads, changes, clipboard, session };
}


describe("applyChange", () => {
  it("sends one change at a time and drops one sent while another runs", async () => {
    const { page, changes, session } = setUp();
    const first = session.applyChange({ type: "setTheme", theme: "dark" });
    const second = session.applyChange({ type: "setTheme", theme: "light" });
    expect(page.busy).toBe(true);
    await expect(second).resolves.toBeUndefined();
    expect(changes.map((c) => c.change)).toEqual([{ type: "setTheme", theme: "dark" }]);
    expect(page.error).toBe("");

    const result = changeResult("after first");
    changes[0].answer.resolve(result);
    await expect(first).resolves.toBe(result);
    expect(page.busy).toBe(false);
    expect(marker(page.snapshot)).toBe("after first");
    expect(page.searchText).toBe("draft search");
  });

  it("keeps the snapshot for a save that met a conflict, whose answer holds no library", async () => {
    const { page, loads, changes, session } = setUp();
    const load = session.loadLibrary();
    loads[0].resolve(snapshot("loaded"));
    await load;
    const conflict = { fields: [{ field: "name" as const, blockKey: null, blockId: null }], prompt: null, sharedBlocks: [] };
    const save = session.applyChangeOrRefusal({ type: "deleteTag", id: 1, promptCount: 0, promptIds: [], createdAt: [] }, []);
    changes[0].answer.resolve({ library: null, promptId: null, conflict });
    await expect(save).resolves.toEqual({ library: null, promptId: null, conflict });
    expect([marker(page.snapshot), page.error, page.busy]).toEqual(["loaded", "", false]);
  });

  it("keeps the snapshot and shows the native text behind the lead on failure", async () => {
    const { page, loads, changes, session } = setUp();
    const load = session.loadLibrary();
    loads[0].resolve(snapshot("loaded"));
    await load;

    const change = session.applyChange({ type: "createBank", name: "work" });
    changes[0].answer.reject("A bank with that name already exists.");
    await expect(change).resolves.toBeUndefined();
    expect(page.error).toBe("Changes were not saved: A bank with that name already exists.");
    expect(marker(page.snapshot)).toBe("loaded");
    expect(page.busy).toBe(false);

    const next = session.applyChange({ type: "createBank", name: "Home" });
    expect(page.error).toBe("");
    changes[1].answer.resolve(changeResult("saved"));
    await next;
  });

  it("clears the search text only when a prompt was saved", async () => {
    const { page, changes, session } = setUp();
    const save = session.applyChange({
      type: "savePrompt",
      bankId: 1,
      promptTypeId: null,
      flagged: false,
      name: "",
      text: "Hello",
      blocks: [],
      tagNames: [],
    });
    changes[0].answer.resolve(changeResult("saved", 12));
    await expect(save).resolves.toMatchObject({ promptId: 12 });
    expect(page.searchText).toBe("");
  });

  it("applies nothing that answers after the page has gone away", async () => {
    const { page, changes, session } = setUp();
    const change = session.applyChange({ type: "setViewMode", viewMode: "manage" });
    page.alive = false;
    changes[0].answer.resolve(changeResult("late"));
    await change;
    expect(page.snapshot).toBeNull();
  });
});

describe("copyPrompt", () => {
  const copied = { id: 7, createdAt: "2026-01-01T00:00:00Z", composed: "Write release notes.\nKeep it light." };

  it("writes the composed text, shows the toast, then records the copy as a change", async () => {
    const { page, changes, clipboard, session } = setUp();
    page.error = "old";
    const copy = session.copyPrompt(copied);
    expect(page.busy).toBe(true);
    expect(page.error).toBe("");
    expect(clipboard.map((c) => c.text)).toEqual(["Write release notes.\nKeep it light."]);
    expect(page.toasts).toEqual([]);
    await expect(session.applyChange({ type: "setTheme", theme: "dark" })).resolves.toBeUndefined();
    await session.copyPrompt(copied);
    expect(clipboard).toHaveLength(1);

    clipboard[0].answer.resolve();
    await vi.waitFor(() => expect(changes).toHaveLength(1));
    expect(page.toasts).toEqual(["Copied to clipboard"]);
    expect(changes[0].change).toEqual({ type: "recordCopy", id: 7, createdAt: "2026-01-01T00:00:00Z" });
    expect(page.busy).toBe(true);
    changes[0].answer.resolve(changeResult("copied"));
    await copy;
    expect(marker(page.snapshot)).toBe("copied");
    expect(page.busy).toBe(false);
  });

  it("copies nothing and shows nothing while a change is under way", async () => {
    const { page, changes, clipboard, session } = setUp();
    const change = session.applyChange({ type: "setTheme", theme: "dark" });
    await session.copyPrompt(copied);
    expect(clipboard).toHaveLength(0);
    expect(page.toasts).toEqual([]);
    expect(page.error).toBe("");
    changes[0].answer.resolve(changeResult("own"));
    await change;
  });

  it("records no copy when the clipboard refuses the text", async () => {
    const { page, changes, clipboard, session } = setUp();
    const copy = session.copyPrompt(copied);
    clipboard[0].answer.reject("No display");
    await copy;
    expect(page.error).toBe("Could not copy: No display");
    expect(page.toasts).toEqual([]);
    expect(changes).toHaveLength(0);
    expect(page.busy).toBe(false);
  });

  it("keeps the copied text and says so when the copy could not be recorded", async () => {
    const { page, changes, clipboard, loads, session } = setUp();
    const load = session.loadLibrary();
    loads[0].resolve(snapshot("loaded"));
    await load;
    const copy = session.copyPrompt(copied);
    clipboard[0].answer.resolve();
    await vi.waitFor(() => expect(changes).toHaveLength(1));
    changes[0].answer.reject("database is locked");
    await copy;
    expect(page.toasts).toEqual(["Copied to clipboard"]);
    expect(page.error).toBe("Copied, but recent-copy order could not be saved: database is locked");
    expect(marker(page.snapshot)).toBe("loaded");
    expect(page.busy).toBe(false);
  });

  it("counts as an own change: an outside reload under way is dropped", async () => {
    const { page, changes, clipboard, loads, session } = setUp();
    session.reloadAfterOutsideChange();
    const copy = session.copyPrompt(copied);
    clipboard[0].answer.resolve();
    await vi.waitFor(() => expect(changes).toHaveLength(1));
    changes[0].answer.resolve(changeResult("copied"));
    await copy;
    loads[0].resolve(snapshot("older outside"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(marker(page.snapshot)).toBe("copied");
  });
});

describe("loadLibrary", () => {
  it("takes the busy flag, clears the error and is dropped while busy", async () => {
    const { page, loads, changes, session } = setUp();
    page.error = "Could not determine the library mode: x";
    const load = session.loadLibrary();
    expect(page.busy).toBe(true);
    expect(page.error).toBe("");
    await session.loadLibrary();
    await expect(session.applyChange({ type: "setTheme", theme: "dark" })).resolves.toBeUndefined();
    expect(loads).toHaveLength(1);
    expect(changes).toHaveLength(0);
    loads[0].resolve(snapshot("first"));
    await load;
    expect(page.busy).toBe(false);
    expect(marker(page.snapshot)).toBe("first");
  });

  it("shows the failure's text without a lead and keeps the old snapshot", async () => {
    const { page, loads, session } = setUp();
    const first = session.loadLibrary();
    loads[0].resolve(snapshot("first"));
    await first;
    const second = session.loadLibrary();
    loads[1].reject(new Error("Could not open /home/u/library.sqlite: disk I/O error"));
    await second;
    expect(page.error).toBe("Could not open /home/u/library.sqlite: disk I/O error");
    expect(marker(page.snapshot)).toBe("first");
    expect(page.busy).toBe(false);
  });
});

describe("reload after an outside change", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("loads at once without taking the busy flag", async () => {
    const { page, loads, session } = setUp();
    session.reloadAfterOutsideChange();
    expect(loads).toHaveLength(1);
    expect(page.busy).toBe(false);
    loads[0].resolve(snapshot("outside"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("outside");
  });

  it("waits in steps of 250 ms while an own change runs", async () => {
    const { page, loads, changes, session } = setUp();
    const change = session.applyChange({ type: "setTheme", theme: "dark" });
    session.reloadAfterOutsideChange();
    await vi.advanceTimersByTimeAsync(600);
    expect(loads).toHaveLength(0);

    changes[0].answer.resolve(changeResult("own"));
    await change;
    await vi.advanceTimersByTimeAsync(149);
    expect(loads).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(loads).toHaveLength(1);
    loads[0].resolve(snapshot("outside"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("outside");
  });

  it("drops its answer when an own change completed meanwhile", async () => {
    const { page, loads, changes, session } = setUp();
    session.reloadAfterOutsideChange();
    const change = session.applyChange({ type: "setTheme", theme: "dark" });
    changes[0].answer.resolve(changeResult("own"));
    await change;
    loads[0].resolve(snapshot("older outside"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("own");
  });

  it("runs once more after the reload under way, however often it was asked for meanwhile", async () => {
    const { page, loads, session } = setUp();
    session.reloadAfterOutsideChange();
    session.reloadAfterOutsideChange();
    session.reloadAfterOutsideChange();
    expect(loads).toHaveLength(1);
    loads[0].resolve(snapshot("older"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("older");
    expect(loads).toHaveLength(2);
    loads[1].resolve(snapshot("newest"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(marker(page.snapshot)).toBe("newest");
    expect(loads).toHaveLength(2);

    // Asked for again once it is done, it loads again.
    session.reloadAfterOutsideChange();
    expect(loads).toHaveLength(3);
  });

  it("runs once more after a failed reload too", async () => {
    const { page, loads, session } = setUp();
    session.reloadAfterOutsideChange();
    session.reloadAfterOutsideChange();
    loads[0].reject("The library file is gone: /l.sqlite3. Put it back, or restart quillstacks to make a new one.");
    await vi.advanceTimersByTimeAsync(0);
    expect(loads).toHaveLength(2);
    loads[1].resolve(snapshot("put back"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("put back");
    expect(page.error).toBe("");
  });

  it("asked for while an own change runs, waits for it and then loads once", async () => {
    const { page, loads, changes, session } = setUp();
    const change = session.applyChange({ type: "setTheme", theme: "dark" });
    session.reloadAfterOutsideChange();
    session.reloadAfterOutsideChange();
    changes[0].answer.resolve(changeResult("own"));
    await change;
    await vi.advanceTimersByTimeAsync(250);
    expect(loads).toHaveLength(1);
    loads[0].resolve(snapshot("outside"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(marker(page.snapshot)).toBe("outside");
    expect(loads).toHaveLength(1);
  });

  it("has a load wait for the reload under way, then shows both answers in turn", async () => {
    const { page, loads, session } = setUp();
    session.reloadAfterOutsideChange();
    const load = session.loadLibrary();
    expect(page.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(loads).toHaveLength(1);
    loads[0].resolve(snapshot("outside"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("outside");
    expect(loads).toHaveLength(2);
    loads[1].resolve(snapshot("loaded"));
    await load;
    expect(marker(page.snapshot)).toBe("loaded");
    expect(page.busy).toBe(false);
  });

  it("brings the library when none could be opened, and says why it could not", async () => {
    const { page, loads, session } = setUp();
    const load = session.loadLibrary();
    loads[0].reject("Could not open library.sqlite: locked");
    await load;
    session.reloadAfterOutsideChange();
    loads[1].reject("still locked");
    await vi.advanceTimersByTimeAsync(0);
    expect(page.error).toBe("still locked");
    expect(page.snapshot).toBeNull();
    session.reloadAfterOutsideChange();
    loads[2].resolve(snapshot("opened"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("opened");
    expect(page.error).toBe("");
  });

  it("keeps what it shows when the library has gone, says so, and clears only its own text", async () => {
    const { page, loads, changes, session } = setUp();
    const load = session.loadLibrary();
    loads[0].resolve(snapshot("first"));
    await load;
    session.reloadAfterOutsideChange();
    loads[1].reject("The library file is gone: /l.sqlite3. Put it back, or restart quillstacks to make a new one.");
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("first");
    expect(page.error).toBe(
      "The library file is gone: /l.sqlite3. Put it back, or restart quillstacks to make a new one.",
    );

    const change = session.applyChange({ type: "setTheme", theme: "dark" });
    changes[0].answer.reject("The library file is gone: /l.sqlite3. Put it back.");
    await change;
    session.reloadAfterOutsideChange();
    loads[2].resolve(snapshot("put back"));
    await vi.advanceTimersByTimeAsync(0);
    expect(marker(page.snapshot)).toBe("put back");
    expect(page.error).toBe("Changes were not saved: The library file is gone: /l.sqlite3. Put it back.");
  });

  it("stops at its next tick once the page has gone away", async () => {
    const { page, loads, session } = setUp();
    const load = session.loadLibrary();
    session.reloadAfterOutsideChange();
    page.alive = false;
    loads[0].resolve(snapshot("first"));
    await load;
    await vi.advanceTimersByTimeAsync(1000);
    expect(loads).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});


import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appWindow, enableDragRegions, invoke, listen, setZoom, writeClipboardText } from "./bridge";

// A reply of the fake shell: the answer's JSON text, the answer's bytes in pieces as they arrive,
// or a failure status with the error text.
type Reply = (args: Record<string, unknown>) => Promise<string | Uint8Array[] | { status: number; text: string }>;

let posted: { cmd: string; args: Record<string, unknown> }[];
let urls: string[];
let replies: Record<string, Reply>;

function installFakeShell() {
  posted = [];
  urls = [];
  replies = {};
  let nextId = 7;
  replies["shell:event.listen"] = async () => String(nextId++);
  replies["shell:event.unlisten"] = async () => "null";
  (globalThis as { window?: unknown }).window = {};
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    const origin = "ipc://localhost/";
    expect([url.slice(0, origin.length), init.method]).toEqual([origin, "POST"]);
    const message = { cmd: decodeURIComponent(url.slice(origin.length)), args: JSON.parse(init.body as string) };
    posted.push(message);
    urls.push(url);
    const reply = await (replies[message.cmd] ?? (async () => "null"))(message.args);
    if (Array.isArray(reply)) {
      const pieces = [...reply];
      const body = new ReadableStream<Uint8Array>({
        pull: (controller) => (pieces.length ? controller.enqueue(pieces.shift()!) : controller.close()),
      });
      return new Response(body);
    }
    const { status, text } = typeof reply === "string" ? { status: 200, text: reply } : reply;
    return new Response(text, { status });
  });
}

const emit = (name: string, payload: unknown) => window.__quillstacksEvent!(name, payload);

beforeEach(installFakeShell);
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.unstubAllGlobals();
});

describe("invoke", () => {
  it("posts the command with its arguments and parses the JSON answer", async () => {
    replies["load_library"] = async () => '{"banks":[{"id":1,"name":"Work"}]}';
    await expect(invoke("load_library")).resolves.toEqual({ banks: [{ id: 1, name: "Work" }] });
    await expect(invoke("compose_draft", { text: "a", blocks: [], chosen: [3] })).resolves.toBeNull();
    expect(posted).toEqual([
      { cmd: "load_library", args: {} },
      { cmd: "compose_draft", args: { text: "a", blocks: [], chosen: [3] } },
    ]);
  });

  it("joins an answer that arrives in pieces, a character split between two", async () => {
    const bytes = new TextEncoder().encode('{"name":"Ästhetik ✓"}');
    replies["load_library"] = async () => [bytes.slice(0, 10), bytes.slice(10, 21), bytes.slice(21)];
    await expect(invoke("load_library")).resolves.toEqual({ name: "Ästhetik ✓" });
  });

  it("sends the command's name percent-encoded", async () => {
    await invoke("load_library ");
    await invoke("shell:window.hide");
    expect(urls).toEqual(["ipc://localhost/load_library%20", "ipc://localhost/shell%3Awindow.hide"]);
  });

  it.each([
    [500, "A tag with that name already exists."],
    [403, "Only the program's own page may call it."],
    [500, ""],
  ])("rejects with the plain text of an answer with status %i", async (status, text) => {
    replies["change_library"] = async () => ({ status, text });
    await expect(invoke("change_library", { change: {} })).rejects.toBe(text);
  });

  it("rejects an answer that is not JSON text", async () => {
    replies["runtime_info"] = async () => "{not json";
    await expect(invoke("runtime_info")).rejects.toMatch(/^The answer to runtime_info was not valid JSON: /);
  });

  it("rejects with the text of a failed request", async () => {
    replies["load_library"] = () => Promise.reject(new TypeError("Load failed"));
    await expect(invoke("load_library")).rejects.toBe("The native bridge could not be reached: Load failed");
  });
});

describe("shell operations", () => {
  it.each([
    ["hide", () => appWindow.hide(), "shell:window.hide", {}],
    ["innerSize", () => appWindow.innerSize(), "shell:window.innerSize", {}],
    ["outerSize", () => appWindow.outerSize(), "shell:window.outerSize", {}],
    ["outerPosition", () => appWindow.outerPosition(), "shell:window.outerPosition", {}],
    ["scaleFactor", () => appWindow.scaleFactor(), "shell:window.scaleFactor", {}],
    ["currentMonitor", () => appWindow.currentMonitor(), "shell:window.currentMonitor", {}],
    ["setMinSize", () => appWindow.setMinSize({ width: 384, height: 552 }), "shell:window.setMinSize", { width: 384, height: 552 }],
    ["setSize", () => appWindow.setSize({ width: 1360, height: 900 }), "shell:window.setSize", { width: 1360, height: 900 }],
    ["setPosition", () => appWindow.setPosition({ x: 540, y: 100 }), "shell:window.setPosition", { x: 540, y: 100 }],
    ["startDragging", () => appWindow.startDragging(), "shell:window.startDragging", {}],
    ["setZoom", () => setZoom(1.2), "shell:webview.setZoom", { value: 1.2 }],
    ["writeClipboardText", () => writeClipboardText("Hello\nworld"), "shell:clipboard.writeText", { text: "Hello\nworld" }],
  ])("%s posts %s", async (_, call, cmd, args) => {
    await call();
    expect(posted).toEqual([{ cmd, args }]);
  });

  it("decodes the answers of the read operations", async () => {
    const monitor = {
      name: "DP-1",
      position: { x: 0, y: 0 },
      size: { width: 1920, height: 1080 },
      workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } },
      scaleFactor: 1.25,
    };
    replies["shell:window.currentMonitor"] = async () => JSON.stringify(monitor);
    replies["shell:window.scaleFactor"] = async () => "1.25";
    await expect(appWindow.currentMonitor()).resolves.toEqual(monitor);
    await expect(appWindow.scaleFactor()).resolves.toBe(1.25);
  });
});

describe("events", () => {
  it("delivers an event to the handlers of its name until they unlisten", async () => {
    const quit = vi.fn();
    const changed = vi.fn();
    const stopQuit = await listen("quit-requested", quit);
    const stopChanged = await listen("library-changed", changed);
    emit("quit-requested", null);
    emit("shortcut-error", "Double-Control shortcut unavailable: no XInput2");
    expect(quit).toHaveBeenCalledExactlyOnceWith(null);
    expect(changed).not.toHaveBeenCalled();

    stopQuit();
    stopQuit();
    emit("quit-requested", null);
    expect(quit).toHaveBeenCalledOnce();
    stopChanged();
    await Promise.resolve();
    expect(posted).toEqual([
      { cmd: "shell:event.listen", args: { event: "quit-requested" } },
      { cmd: "shell:event.listen", args: { event: "library-changed" } },
      { cmd: "shell:event.unlisten", args: { event: "quit-requested", id: 7 } },
      { cmd: "shell:event.unlisten", args: { event: "library-changed", id: 8 } },
    ]);
  });

  it("delivers an event that arrives before the shell has answered the subscription", async () => {
    let answer!: (id: string) => void;
    replies["shell:event.listen"] = () => new Promise((resolve) => (answer = resolve));
    const handler = vi.fn();
    const subscribed = listen("shortcut-error", handler);
    emit("shortcut-error", "the message");
    answer("3");
    const stop = await subscribed;
    expect(handler).toHaveBeenCalledExactlyOnceWith("the message");
    stop();
  });

  it("counts the same handler subscribed twice as two subscriptions", async () => {
    const handler = vi.fn();
    const stopFirst = await listen("library-changed", handler);
    const stopSecond = await listen("library-changed", handler);
    stopFirst();
    emit("library-changed", null);
    expect(handler).toHaveBeenCalledOnce();
    stopSecond();
  });

  it("keeps no handler when the subscription fails", async () => {
    replies["shell:event.listen"] = async () => ({ status: 500, text: "not allowed" });
    const handler = vi.fn();
    await expect(listen("library-changed", handler)).rejects.toBe("not allowed");
    emit("library-changed", null);
    expect(handler).not.toHaveBeenCalled();
  });

  it("still reaches the other handlers when one throws", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const second = vi.fn();
    const stops = [
      await listen("library-changed", () => {
        throw new Error("boom");
      }),
      await listen("library-changed", second),
    ];
    emit("library-changed", null);
    expect(second).toHaveBeenCalledOnce();
    expect(error).toHaveBeenCalledOnce();
    stops.forEach((stop) => stop());
    error.mockRestore();
  });
});

describe("drag regions", () => {
  function fakeDocument() {
    let listener: ((event: MouseEvent) => void) | undefined;
    return {
      addEventListener: (_: string, l: (event: MouseEvent) => void) => (listener = l),
      removeEventListener: () => (listener = undefined),
      press: (button: number, marked: boolean) => {
        const event = {
          button,
          target: { hasAttribute: (name: string) => marked && name === "data-drag-region" },
          preventDefault: vi.fn(),
        };
        listener?.(event as unknown as MouseEvent);
        return event;
      },
    };
  }

  it("starts moving the window on a primary press of a marked element only", () => {
    const doc = fakeDocument();
    const stop = enableDragRegions(doc as unknown as Document);
    expect(doc.press(0, false).preventDefault).not.toHaveBeenCalled();
    expect(doc.press(2, true).preventDefault).not.toHaveBeenCalled();
    expect(posted).toEqual([]);
    expect(doc.press(0, true).preventDefault).toHaveBeenCalled();
    expect(posted).toEqual([{ cmd: "shell:window.startDragging", args: {} }]);
    stop();
    doc.press(0, true);
    expect(posted).toHaveLength(1);
  });
});

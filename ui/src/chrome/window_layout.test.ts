import { describe, expect, it } from "vitest";
import type { Monitor } from "../native/bridge";
import type { ViewMode } from "../state/library_types";
import { createWindowLayout, type Size, type WindowOps } from "./window_layout";

// A window without a frame on one monitor: sizes are logical × s physical pixels.
function fakeWindow(options: { s?: number; at?: { x: number; y: number }; area?: Monitor["workArea"] | null } = {}) {
  const s = options.s ?? 1;
  const win = { width: 420, height: 800, x: options.at?.x ?? 1480, y: options.at?.y ?? 100, min: { width: 320, height: 460 } };
  const calls: string[] = [];
  const area = options.area === undefined ? { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } } : options.area;
  let zoom = 1;
  let failing: string | null = null;
  let resizing = Promise.resolve();
  const op = <T>(name: string, answer: () => T) => async () => {
    if (failing === name) throw `${name} refused`;
    return answer();
  };
  const ops: WindowOps = {
    innerSize: op("innerSize", () => ({ width: win.width * s, height: win.height * s })),
    outerSize: op("outerSize", () => ({ width: win.width * s, height: win.height * s })),
    outerPosition: op("outerPosition", () => ({ x: win.x, y: win.y })),
    scaleFactor: op("scaleFactor", () => s),
    currentMonitor: op("currentMonitor", () =>
      area ? { name: null, position: area.position, size: area.size, workArea: area, scaleFactor: s } : null,
    ),
    setMinSize: async (size: Size) => {
      calls.push(`min ${size.width}x${size.height}`);
      win.min = size;
    },
    setSize: async (size: Size) => {
      calls.push(`size ${size.width}x${size.height}`);
      await resizing;
      win.width = Math.max(size.width, win.min.width);
      win.height = Math.max(size.height, win.min.height);
    },
    setPosition: async (position) => {
      calls.push(`move ${position.x},${position.y}`);
      win.x = position.x;
      win.y = position.y;
    },
    setZoom: async (value: number) => {
      zoom = value;
    },
  };
  return {
    win,
    calls,
    ops,
    zoom: () => zoom,
    fail: (name: string | null) => {
      failing = name;
    },
    /** Holds the window's resizes until the returned function is called. */
    holdResize: () => {
      let release!: () => void;
      resizing = new Promise((resolve) => (release = resolve));
      return release;
    },
  };
}

function setUp(window = fakeWindow()) {
  const page = { wanted: { view: "use" as ViewMode, scale: 100 }, busy: false, errors: [] as string[] };
  const layout = createWindowLayout(
    {
      wanted: () => page.wanted,
      setLayoutBusy: (busy) => {
        page.busy = busy;
        // As on the page, each change of the flag runs the layout again.
        queueMicrotask(() => void layout.apply());
      },
      setError: (e) => page.errors.push(e),
    },
    window.ops,
  );
  /** Wants the view and scale, and waits until the layouts that follow have run. */
  const show = async (view: ViewMode, scale = 100) => {
    page.wanted = { view, scale };
    await layout.apply();
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { ...window, page, layout, show };
}

/** A layout for a view and scale, or a size the user gives the window by hand. */
type Step = [ViewMode, number] | Size;

const short = { position: { x: 0, y: 0 }, size: { width: 1366, height: 728 } };

describe("applyWindowLayout", () => {
  it.each<[string, Parameters<typeof fakeWindow>[0], Step[], string[], number]>([
    [
      "use to manage on a 1920 × 1040 work area keeps the right edge and top",
      {},
      [["manage", 100]],
      ["min 860x560", "size 1360x900", "move 540,100"],
      1,
    ],
    [
      "manage on a 1366 × 728 work area is capped at it",
      { at: { x: 0, y: 0 }, area: short },
      [["manage", 100]],
      ["min 860x560", "size 1360x728", "move 0,0"],
      1,
    ],
    [
      "100 to 120 % in use grows the window without moving it",
      { at: { x: 100, y: 40 } },
      [["use", 120]],
      ["min 384x552", "size 504x960"],
      1.2,
    ],
    [
      "120 % near the work area's corner keeps the window inside it",
      { at: { x: 1600, y: 300 } },
      [["use", 120]],
      ["min 384x552", "size 504x960", "move 1416,80"],
      1.2,
    ],
    [
      "a hand-made 500 × 900 in use comes back after a visit to manage",
      {},
      [{ width: 500, height: 900 }, ["manage", 100], ["use", 100]],
      ["min 320x460", "size 500x900", "move 1420,100"],
      1,
    ],
    [
      "a hand-made 462 × 880 at 110 % is remembered as 420 × 800",
      {},
      [["use", 110], { width: 462, height: 880 }, ["use", 100]],
      ["min 320x460", "size 420x800"],
      1,
    ],
    [
      "a 120 % round trip on a 1366 × 728 work area brings back the size its cap took away",
      { at: { x: 946, y: 0 }, area: short },
      [{ width: 420, height: 700 }, ["use", 120], ["use", 100]],
      ["min 320x460", "size 420x700"],
      1,
    ],
    [
      "a hand-made size under the cap is still remembered through a change of scale",
      { at: { x: 946, y: 0 }, area: short },
      [{ width: 420, height: 700 }, ["use", 120], { width: 480, height: 600 }, ["use", 100]],
      ["min 320x460", "size 400x500"],
      1,
    ],
    [
      "manage at 120 % on a 1366 × 728 work area fits inside it",
      { at: { x: 946, y: 0 }, area: short },
      [{ width: 420, height: 700 }, ["use", 120], ["manage", 120]],
      ["min 1032x672", "size 1366x728", "move 0,0"],
      1.2,
    ],
  ])("%s", async (_, options, steps, calls, zoom) => {
    const w = setUp(fakeWindow(options));
    for (const step of steps) {
      if (!Array.isArray(step)) {
        Object.assign(w.win, step);
        continue;
      }
      w.calls.length = 0;
      await w.show(...step);
    }
    expect(w.calls).toEqual(calls);
    expect(w.zoom()).toBe(zoom);
  });

  it("lays out a second view change sent during a layout right after it, ending in the last view's size", async () => {
    const w = setUp();
    const release = w.holdResize();
    const first = w.show("manage");
    await w.show("use");
    expect([w.calls, w.page.busy]).toEqual([["min 860x560", "size 1360x900"], true]);
    release();
    await first;
    expect(w.calls).toEqual(["min 860x560", "size 1360x900", "move 540,100", "min 320x460", "size 420x800", "move 1480,100"]);
    expect([w.win.width, w.win.height, w.page.busy]).toEqual([420, 800, false]);
  });

  it("only sets the zoom when nothing changed, and no layout without a library", async () => {
    const w = setUp();
    await w.show("use");
    expect(w.calls).toEqual([]);
    w.page.wanted = null as never;
    await w.layout.apply();
    expect([w.calls, w.page.busy]).toEqual([[], false]);
  });

  it("reports a failed step, keeps the old layout due, and stops after the first attempt and three retries", async () => {
    const w = setUp();
    w.fail("outerPosition");
    await w.show("manage");
    expect(w.page.errors).toEqual(Array(4).fill("The interface layout could not be applied: outerPosition refused"));
    expect(w.page.busy).toBe(false);
    w.fail(null);
    await w.show("manage");
    expect(w.page.errors).toHaveLength(4); // still waiting for another view or scale
    await w.show("manage", 110);
    expect(w.calls).toContain("size 1496x990");
  });

  it("reports a failed zoom with its own lead", async () => {
    const w = setUp();
    w.ops.setZoom = async () => Promise.reject("no zoom");
    await w.show("use");
    expect(w.page.errors).toEqual(["The interface size could not be applied: no zoom"]);
  });
});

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
  };
}

function setUp(window = fakeWindow()) {
  const page = { wanted: { view: "use" as ViewMode, scale: 100 }, busy: false, errors: [] as string[] };
  const layout = createWindowLayout(
    { wanted: () => page.wanted, setLayoutBusy: (busy) => (page.busy = busy), setError: (e) => page.errors.push(e) },
    window.ops,
  );
  const show = async (view: ViewMode, scale = 100) => {
    page.wanted = { view, scale };
    await layout.apply();
  };
  return { ...window, page, layout, show };
}

describe("applyWindowLayout", () => {
  it("grows to the manage size keeping the right edge and top", async () => {
    const w = setUp();
    await w.show("manage");
    expect(w.calls).toEqual(["min 860x560", "size 1360x900", "move 540,100"]);
    expect(w.zoom()).toBe(1);
  });

  it("caps the manage size at a small work area", async () => {
    const w = setUp(fakeWindow({ at: { x: 0, y: 0 }, area: { position: { x: 0, y: 0 }, size: { width: 1366, height: 728 } } }));
    await w.show("manage");
    expect(w.calls.slice(0, 2)).toEqual(["min 860x560", "size 1360x728"]);
  });

  it("scales the window and the zoom with the interface size without moving it", async () => {
    const w = setUp(fakeWindow({ at: { x: 100, y: 40 } }));
    await w.show("use", 120);
    expect(w.calls).toEqual(["min 384x552", "size 504x960"]);
    expect(w.zoom()).toBe(1.2);
  });

  it("keeps a grown window inside the work area when the scale changes", async () => {
    const w = setUp(fakeWindow({ at: { x: 1600, y: 300 } }));
    await w.show("use", 120);
    expect(w.calls).toEqual(["min 384x552", "size 504x960", "move 1416,80"]);
  });

  it("brings back a size the user gave the view by hand", async () => {
    const w = setUp();
    Object.assign(w.win, { width: 500, height: 900 });
    await w.show("manage");
    await w.show("use");
    expect(w.calls.at(-2)).toBe("size 500x900");
  });

  it("remembers a hand-made size at 100 %", async () => {
    const w = setUp();
    await w.show("use", 110);
    Object.assign(w.win, { width: 462, height: 880 });
    await w.show("use", 100);
    expect(w.calls.at(-1)).toBe("size 420x800");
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
    for (let attempt = 0; attempt < 6; attempt++) await w.show("manage");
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

import { describe, expect, it } from "vitest";
import { sidewaysScroll } from "./sideways_wheel";

const row = { scrollLeft: 100, scrollWidth: 900, clientWidth: 400 };

describe("a vertical wheel on a row that scrolls sideways", () => {
  it.each([
    ["down in pixels moves it on", { deltaX: 0, deltaY: 53, deltaMode: 0 }, row, 53],
    ["up moves it back", { deltaX: 0, deltaY: -40, deltaMode: 0 }, row, -40],
    ["in lines moves it 16 pixels a line", { deltaX: 0, deltaY: 3, deltaMode: 1 }, row, 48],
    ["in pages moves it a row's width a page", { deltaX: 0, deltaY: 1, deltaMode: 2 }, { ...row, scrollLeft: 0 }, 400],
    ["stops at the row's end", { deltaX: 0, deltaY: 500, deltaMode: 0 }, row, 400],
    ["stops at the row's start", { deltaX: 0, deltaY: -500, deltaMode: 0 }, row, -100],
    ["at the end leaves the turn to the page", { deltaX: 0, deltaY: 40, deltaMode: 0 }, { ...row, scrollLeft: 500 }, 0],
    ["on a row that fits leaves the turn to the page", { deltaX: 0, deltaY: 40, deltaMode: 0 }, { scrollLeft: 0, scrollWidth: 300, clientWidth: 400 }, 0],
    ["that turns sideways as much is the row's own", { deltaX: 30, deltaY: 30, deltaMode: 0 }, row, 0],
  ])("%s", (_, turn, at, moved) => {
    expect(sidewaysScroll(turn, at)).toBe(moved);
  });
});

import { describe, expect, it } from "vitest";
import { placeAddTagPopover, placeSelectPopover } from "./popover_placement";

const trigger = (left: number, top: number, width: number, height = 34) => ({ left, top, bottom: top + height, width });

describe("placing a drop-down", () => {
  it.each([
    ["a narrow trigger opens 180 wide below it", trigger(20, 100, 100), { width: 1000, height: 800 }, "below",
      { left: 20, width: 180, top: 140, maxHeight: 652 }],
    ["a wide trigger opens as wide", trigger(20, 100, 300), { width: 1000, height: 800 }, "below",
      { left: 20, width: 300, top: 140, maxHeight: 652 }],
    ["a narrow viewport bounds the width and the left edge", trigger(30, 100, 100), { width: 150, height: 800 }, "below",
      { left: 8, width: 134, top: 140, maxHeight: 652 }],
    ["near the right edge it moves left", trigger(900, 100, 100), { width: 1000, height: 800 }, "below",
      { left: 812, width: 180, top: 140, maxHeight: 652 }],
    ["low in the viewport it keeps 120 px", trigger(20, 740, 100), { width: 1000, height: 800 }, "below",
      { left: 20, width: 180, top: 780, maxHeight: 120 }],
    ["above a trigger near the top it keeps 120 px", trigger(20, 40, 100), { width: 1000, height: 300 }, "above",
      { left: 20, width: 180, bottom: 266, maxHeight: 120 }],
    ["above a low trigger it takes the room up to the top", trigger(20, 700, 100), { width: 1000, height: 800 }, "above",
      { left: 20, width: 180, bottom: 106, maxHeight: 686 }],
  ] as const)("%s", (_, box, viewport, placement, expected) => {
    expect(placeSelectPopover(box, viewport, placement)).toEqual(expected);
  });

  it("opens the tag popover 240 wide above its trigger, narrower in a narrow viewport", () => {
    expect(placeAddTagPopover(trigger(100, 700, 60), { width: 1000, height: 800 })).toEqual({ left: 100, width: 240, bottom: 106 });
    expect(placeAddTagPopover(trigger(100, 700, 60), { width: 200, height: 800 })).toEqual({ left: 8, width: 184, bottom: 106 });
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { placePreviewTooltip } from "./preview_placement";
import { usePreviewTooltip } from "./PreviewTooltip";

const box = (left: number, top: number, width = 100, height = 40) => ({ left, top, width, bottom: top + height });

describe("placePreviewTooltip", () => {
  it.each([
    ["centred under an element in the upper half", box(100, 100), { width: 800, height: 600 }, { left: 150, top: 146, above: false }],
    ["above an element in the lower half", box(100, 301), { width: 800, height: 600 }, { left: 150, top: 295, above: true }],
    ["below an element whose top is the middle", box(100, 300), { width: 800, height: 600 }, { left: 150, top: 346, above: false }],
    ["kept 10 px from the left edge", box(0, 10, 40), { width: 800, height: 600 }, { left: 150, top: 56, above: false }],
    ["kept 10 px from the right edge", box(760, 10, 40), { width: 800, height: 600 }, { left: 650, top: 56, above: false }],
    ["at 150 in a 300 px viewport, from the left", box(0, 10, 20), { width: 300, height: 600 }, { left: 150, top: 56, above: false }],
    ["at 150 in a 300 px viewport, from the right", box(280, 10, 20), { width: 300, height: 600 }, { left: 150, top: 56, above: false }],
    ["centred in a viewport narrower than the tooltip", box(0, 10, 200), { width: 200, height: 600 }, { left: 100, top: 56, above: false }],
  ])("%s", (_, element, viewport, placement) => {
    expect(placePreviewTooltip(element, viewport)).toEqual(placement);
  });
});

function Previewed({ label }: { label: string }) {
  const { handlers, tooltip } = usePreviewTooltip("Copies", "<b>not markup</b>");
  return (
    <>
      <button type="button" {...handlers}>
        {label}
      </button>
      {tooltip}
    </>
  );
}

describe("usePreviewTooltip", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("shows 800 ms after the pointer enters, in the body with the theme, and describes the element", () => {
    render(
      <div className="app theme-dark">
        <Previewed label="Copy A" />
      </div>,
    );
    const button = screen.getByRole("button", { name: "Copy A" });
    fireEvent.pointerEnter(button);
    act(() => vi.advanceTimersByTime(799));
    expect(screen.queryByRole("tooltip")).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    const tooltip = screen.getByRole("tooltip");
    expect(tooltip.parentElement).toBe(document.body);
    expect(tooltip.className).toBe("preview-tooltip theme-dark");
    expect(tooltip.textContent).toBe("Copies<b>not markup</b>");
    expect(button.getAttribute("aria-describedby")).toBe(tooltip.id);

    fireEvent.pointerLeave(button);
    expect(screen.queryByRole("tooltip")).toBeNull();
    expect(button.hasAttribute("aria-describedby")).toBe(false);
  });

  it.each([
    ["the pointer is pressed", (button: HTMLElement) => fireEvent.pointerDown(button)],
    ["the focus leaves", (button: HTMLElement) => fireEvent.blur(button)],
  ])("shows nothing when %s during the pause", (_, cancel) => {
    render(<Previewed label="Copy A" />);
    const button = screen.getByRole("button", { name: "Copy A" });
    fireEvent.focus(button);
    act(() => vi.advanceTimersByTime(400));
    cancel(button);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("starts the pause again on each start, takes the light theme outside a dark element, and goes with its element", () => {
    const { rerender } = render(<Previewed label="Copy A" />);
    const button = screen.getByRole("button", { name: "Copy A" });
    fireEvent.pointerEnter(button);
    act(() => vi.advanceTimersByTime(500));
    fireEvent.focus(button);
    act(() => vi.advanceTimersByTime(500));
    expect(screen.queryByRole("tooltip")).toBeNull();
    act(() => vi.advanceTimersByTime(300));
    expect(screen.getByRole("tooltip").className).toBe("preview-tooltip theme-light");
    rerender(<></>);
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("shows nothing for an element that went away during the pause", () => {
    const { rerender } = render(<Previewed label="Copy A" />);
    fireEvent.pointerEnter(screen.getByRole("button", { name: "Copy A" }));
    rerender(<></>);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });
});

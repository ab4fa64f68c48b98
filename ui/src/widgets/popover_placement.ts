// Where a drop-down opens: beside its trigger, inside the viewport, in viewport pixels.
export interface TriggerBox {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export interface PopoverPlacement {
  left: number;
  width: number;
  /** The popover's top edge (opening below) or its distance from the viewport's bottom (above). */
  top?: number;
  bottom?: number;
  maxHeight?: number;
}

const clampLeft = (left: number, width: number, viewport: Viewport) =>
  Math.min(Math.max(left, 8), viewport.width - width - 8);

export function placeSelectPopover(
  trigger: TriggerBox,
  viewport: Viewport,
  placement: "below" | "above",
): PopoverPlacement {
  const width = Math.min(Math.max(trigger.width, 180), viewport.width - 16);
  const left = clampLeft(trigger.left, width, viewport);
  if (placement === "below") {
    return { left, width, top: trigger.bottom + 6, maxHeight: Math.max(120, viewport.height - trigger.bottom - 14) };
  }
  return { left, width, bottom: viewport.height - trigger.top + 6, maxHeight: Math.max(120, trigger.top - 14) };
}

export function placeAddTagPopover(trigger: TriggerBox, viewport: Viewport): PopoverPlacement {
  const width = Math.min(240, viewport.width - 16);
  return { left: clampLeft(trigger.left, width, viewport), width, bottom: viewport.height - trigger.top + 6 };
}

/** The placement as the popover's style: fixed in the viewport, out of the top layer's centring. */
export function placementStyle(placement: PopoverPlacement): Record<string, string | number> {
  return {
    position: "fixed",
    margin: 0,
    inset: "auto",
    left: placement.left,
    width: placement.width,
    ...(placement.top !== undefined && { top: placement.top }),
    ...(placement.bottom !== undefined && { bottom: placement.bottom }),
    ...(placement.maxHeight !== undefined && { maxHeight: placement.maxHeight }),
  };
}

export const viewportNow = (): Viewport => ({ width: window.innerWidth, height: window.innerHeight });

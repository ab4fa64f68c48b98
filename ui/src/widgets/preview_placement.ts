// Where the hover preview shows: centred on its element, 10 px clear of both viewport edges,
// below the element or, for an element in the lower half, above it.
import type { Viewport } from "./popover_placement";

export interface PreviewPlacement {
  left: number;
  top: number;
  above: boolean;
}

export const previewDelayMs = 800;

export function placePreviewTooltip(box: Pick<DOMRect, "left" | "width" | "top" | "bottom">, viewport: Viewport): PreviewPlacement {
  const width = Math.min(280, viewport.width - 20);
  const centre = box.left + box.width / 2;
  const left = Math.min(Math.max(centre, 10 + width / 2), viewport.width - 10 - width / 2);
  const above = box.top > viewport.height / 2;
  return { left, top: above ? box.top - 6 : box.bottom + 6, above };
}

import { useId, useRef, useState, type FocusEvent, type PointerEvent } from "react";
import { createPortal } from "react-dom";
import { placePreviewTooltip, previewDelayMs, type PreviewPlacement } from "./preview_placement";
import { previewText } from "./preview_text";
import { viewportNow } from "./popover_placement";

interface Shown extends PreviewPlacement {
  theme: "theme-dark" | "theme-light";
}

/** The hover preview of an element, a small caption above the text: the handlers to put on the
 *  element, and the tooltip to place beside it (in the document body, so it carries the theme
 *  itself). The tooltip shows after a pause of the pointer or the focus on the element, where the
 *  element is at that moment. */
export function usePreviewTooltip(caption: string, text: string) {
  const id = useId();
  const [shown, setShown] = useState<Shown | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);

  const start = (event: PointerEvent<HTMLElement> | FocusEvent<HTMLElement>) => {
    const element = event.currentTarget;
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      // An element that went away meanwhile shows nothing.
      if (!element.isConnected) return;
      const placement = placePreviewTooltip(element.getBoundingClientRect(), viewportNow());
      const theme = element.closest(".theme-dark") ? "theme-dark" : "theme-light";
      setShown({ ...placement, theme });
    }, previewDelayMs);
  };
  const hide = () => {
    clearTimeout(timer.current);
    setShown(null);
  };

  const handlers = {
    onPointerEnter: start,
    onFocus: start,
    onPointerLeave: hide,
    onPointerDown: hide,
    onBlur: hide,
    "aria-describedby": shown ? id : undefined,
  };
  const tooltip =
    shown &&
    createPortal(
      <span
        role="tooltip"
        id={id}
        className={`preview-tooltip ${shown.theme}${shown.above ? " preview-tooltip-above" : ""}`}
        style={{ left: shown.left, top: shown.top }}
      >
        <small>{caption}</small>
        <span>{previewText(text)}</span>
      </span>,
      document.body,
    );
  return { handlers, tooltip };
}

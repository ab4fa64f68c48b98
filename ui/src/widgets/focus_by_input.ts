// The focus ring follows the keyboard. The web view marks the focus that a closing popover or
// dialog gives back as visible, and focus moved by script takes the mark of the focus before it,
// whatever was pressed; so the page moves the focus through `focusByInput`.

declare global {
  interface FocusOptions {
    focusVisible?: boolean;
  }
}

let keyPressedLast = false;
// Where the focus was when a popover opened: where it goes back when the popover closes.
const popoverOpeners = new WeakMap<EventTarget, HTMLElement | null>();

/** Focuses the element, showing the ring when a key was pressed last and not after a pointer.
 *  The element that has the focus keeps its mark when focused again, so it is left first when
 *  the mark must change. */
export function focusByInput(element: HTMLElement | null | undefined, { preventScroll = false } = {}): void {
  if (!element) return;
  if (element === element.ownerDocument.activeElement) {
    if (element.matches(":focus-visible") === keyPressedLast) return;
    element.blur();
  }
  element.focus({ focusVisible: keyPressedLast, ...(preventScroll && { preventScroll }) });
}

/** Follows whether a key or a pointer was pressed last, and gives the focus back from a closing
 *  popover before the web view does so with the ring. */
export function enableFocusByInput(target: Pick<Document, "activeElement" | "addEventListener" | "removeEventListener">): () => void {
  const onKeyDown = () => {
    keyPressedLast = true;
  };
  const onPointerDown = () => {
    keyPressedLast = false;
  };
  const onBeforeToggle = (event: Event) => {
    const popover = event.target as HTMLElement;
    if (!popover.hasAttribute("popover")) return;
    if ((event as ToggleEvent).newState === "open") popoverOpeners.set(popover, target.activeElement as HTMLElement | null);
    else if (popover.contains(target.activeElement)) focusByInput(popoverOpeners.get(popover));
  };
  target.addEventListener("keydown", onKeyDown, true);
  target.addEventListener("pointerdown", onPointerDown, true);
  target.addEventListener("beforetoggle", onBeforeToggle, true);
  return () => {
    target.removeEventListener("keydown", onKeyDown, true);
    target.removeEventListener("pointerdown", onPointerDown, true);
    target.removeEventListener("beforetoggle", onBeforeToggle, true);
  };
}

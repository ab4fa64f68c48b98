// While the prompt text is being typed in, the page is marked "typing" (the root element's
// data-typing), until the pointer moves or wheels, or the text area loses the focus. The
// stylesheet stops other boxes from scrolling meanwhile: a box that can scroll makes the web view
// composite every frame in layers, and then each key costs several times what it costs without.
import { useEffect, type RefObject } from "react";

const root = () => document.documentElement;
const unmark = () => delete root().dataset.typing;

export function markTyping(): void {
  // Set again, the attribute would still have the page's style looked at anew at every key.
  if (root().dataset.typing === undefined) root().dataset.typing = "";
}

/** Clears the mark as soon as the pointer is used or the text area is left. */
export function useTypingMark(area: RefObject<HTMLTextAreaElement | null>): void {
  useEffect(() => {
    const element = area.current;
    const options = { capture: true, passive: true };
    window.addEventListener("pointermove", unmark, options);
    window.addEventListener("wheel", unmark, options);
    element?.addEventListener("blur", unmark);
    return () => {
      window.removeEventListener("pointermove", unmark, options);
      window.removeEventListener("wheel", unmark, options);
      element?.removeEventListener("blur", unmark);
      unmark();
    };
  }, [area]);
}

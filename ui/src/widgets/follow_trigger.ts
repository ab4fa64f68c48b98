import { useEffect, useEffectEvent, type RefObject } from "react";

/** While its popover is open, places it again whenever its trigger may have moved: a box that holds
 *  the trigger changed its size (an error bar came above it, the window was resized). */
export function useFollowTrigger(open: boolean, trigger: RefObject<HTMLElement | null>, place: () => void): void {
  const placeAgain = useEffectEvent(place);
  useEffect(() => {
    if (!open || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (trigger.current?.isConnected) placeAgain();
    });
    for (let box = trigger.current?.parentElement; box; box = box.parentElement) observer.observe(box);
    return () => observer.disconnect();
  }, [open, trigger]);
}

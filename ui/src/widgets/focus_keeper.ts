// The keyboard keeps its place. A control pressed with a key is often disabled while the page is
// busy with what the press started, or goes away with the state it showed; the web view then
// drops the focus to the body, where the next key reaches nothing. The place is held instead: the
// control takes the focus back once it is enabled again, and a control that went away hands it to
// the control beside it. Focus given to anything else, or a pointer press, lets the place go.
import { focusByInput } from "./focus_by_input";

const controls = "button, input, select, textarea, a[href], [tabindex]";

type FocusTarget = Pick<Document, "activeElement" | "body" | "addEventListener" | "removeEventListener">;

/** Holds the place of the focus that the web view drops; answers the function that stops it. */
export function enableFocusKeeper(document: FocusTarget & { documentElement: HTMLElement }): () => void {
  // The element that had the focus last, and the one whose place is held while the body has it.
  let focused: HTMLElement | null = null;
  let held: HTMLElement | null = null;

  const dropped = () => {
    const active = document.activeElement;
    return !active || active === document.body || active === document.documentElement;
  };
  const restore = () => {
    if (!held || !dropped()) return;
    if (held.isConnected && !held.matches(":disabled")) {
      const element = held;
      held = null;
      // The focus comes back where it was; what scrolled meanwhile stays scrolled.
      focusByInput(element, { preventScroll: true });
    }
  };
  // A control beside a removed node, where the record of its removal says it stood.
  const neighbour = (record: MutationRecord): HTMLElement | null => {
    const beside = [record.previousSibling, record.nextSibling];
    const found = beside.find((node) => node instanceof HTMLElement && node.matches(controls));
    return (found as HTMLElement | undefined) ?? null;
  };
  const onMutations = (records: MutationRecord[]) => {
    // The web view tells nothing when the focused control itself is removed.
    if (!held && focused && !focused.isConnected && dropped()) held = focused;
    if (held && !held.isConnected) {
      const removal = records.find((record) => [...record.removedNodes].some((node) => node.contains(held)));
      held = removal ? neighbour(removal) : null;
      focused = null;
    }
    restore();
  };
  const observer = new MutationObserver(onMutations);

  const onFocusIn = (event: FocusEvent) => {
    focused = event.target as HTMLElement;
    held = null;
  };
  // Focus that leaves for nothing because its control was disabled; any other loss (a press on
  // the page's ground, another window) is the user's.
  const onFocusOut = (event: FocusEvent) => {
    const element = event.target as HTMLElement;
    if (event.relatedTarget === null && element.matches(":disabled")) held = element;
  };
  // The pointer decides where the focus goes from here.
  const onPointerDown = () => {
    focused = null;
    held = null;
  };
  observer.observe(document.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ["disabled"],
  });
  document.addEventListener("focusin", onFocusIn, true);
  document.addEventListener("focusout", onFocusOut, true);
  document.addEventListener("pointerdown", onPointerDown, true);
  return () => {
    observer.disconnect();
    document.removeEventListener("focusin", onFocusIn, true);
    document.removeEventListener("focusout", onFocusOut, true);
    document.removeEventListener("pointerdown", onPointerDown, true);
  };
}

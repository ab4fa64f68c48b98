import { X } from "lucide-react";
import { useId, useLayoutEffect, useRef, type KeyboardEvent, type ReactNode, type SyntheticEvent } from "react";
import { focusByInput } from "../widgets/focus_by_input";
import { IconButton } from "../widgets/IconButton";

export interface AppDialogProps {
  title: string;
  busy: boolean;
  onCancel: () => void;
  /** What the dialog shows: when it changes, the focus goes where the dialog says again. */
  focusKey?: unknown;
  /** Room for values set side by side. */
  wide?: boolean;
  children: ReactNode;
}

const popoverOpenWithin = (element: Element): boolean => {
  try {
    return element.querySelector(":popover-open") !== null;
  } catch {
    return false; // an engine without popovers has none open
  }
};

/** The frame of every dialog: modal while shown, closed when removed. Escape and the close
 *  button run the cancel action, never while busy. */
export function AppDialog({ title, busy, onCancel, focusKey, wide = false, children }: AppDialogProps) {
  const ref = useRef<HTMLDialogElement>(null);
  const headingId = useId();
  // Escape inside an open popover reaches the dialog too; it only closes the popover.
  const escapeClosedPopover = useRef(false);

  useLayoutEffect(() => {
    const dialog = ref.current!;
    const opener = document.activeElement as HTMLElement | null;
    dialog.showModal?.();
    return () => {
      dialog.close?.();
      // Closing gives the focus back to the opener, marked visible whatever was pressed.
      if (document.activeElement === opener) focusByInput(opener);
    };
  }, []);
  // showModal focuses the first control (the close button), marked visible; the dialog says
  // where focus goes.
  useLayoutEffect(() => {
    const dialog = ref.current!;
    focusByInput(dialog.querySelector<HTMLElement>("[data-autofocus]") ?? dialog.querySelector<HTMLElement>(":focus"));
  }, [focusKey]);

  const onKeyDownCapture = (event: KeyboardEvent) => {
    if (event.key === "Escape") escapeClosedPopover.current = popoverOpenWithin(ref.current!);
  };
  const onDialogCancel = (event: SyntheticEvent) => {
    event.preventDefault();
    const ignore = escapeClosedPopover.current || popoverOpenWithin(ref.current!);
    escapeClosedPopover.current = false;
    if (!busy && !ignore) onCancel();
  };

  return (
    <dialog
      ref={ref}
      // The web view makes a dialog focusable and, without a tabindex of its own, a Tab stop.
      tabIndex={-1}
      className={wide ? "app-dialog wide-dialog" : "app-dialog"}
      aria-labelledby={headingId}
      onCancel={onDialogCancel}
      onKeyDownCapture={onKeyDownCapture}
    >
      <div className="dialog-heading">
        <h2 id={headingId}>{title}</h2>
        <IconButton label="Close dialog" disabled={busy} onClick={onCancel}>
          <X size={15} aria-hidden="true" />
        </IconButton>
      </div>
      {children}
    </dialog>
  );
}

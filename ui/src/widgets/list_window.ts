import { useLayoutEffect, useRef, useState, type RefObject } from "react";

/**
 * A long list puts only the rows near its visible part into the document, with spacers standing
 * for the rest: with ten thousand rows in the document every frame of the web view costs
 * time in proportion to them, typing included. The rows of one group are of one height, so a
 * spacer is a whole number of rows.
 */

/** How far beyond the visible part rows are kept, in CSS pixels. */
export const windowMargin = 1000;
/** A window is laid out again once the visible part comes this close to its edge. */
const refreshMargin = 250;
/** The distance from one row's top to the next one's before a row has been measured. */
const assumedPitch = 53;

export interface ListView {
  /** The window, in pixels from the top of the list element. */
  top: number;
  bottom: number;
  /** The distance from one row's top to the next one's. */
  pitch: number;
  /** Where each group's first row (or its leading spacer) begins, by group key. */
  rowsTop: ReadonlyMap<string, number>;
}

export interface RowRange {
  first: number;
  /** One past the last row shown. */
  end: number;
}

/** The rows of a group of `count` rows starting at `rowsTop` that fall within the view. */
export function rowsInView(view: ListView, rowsTop: number, count: number): RowRange {
  const first = Math.min(count, Math.max(0, Math.floor((view.top - rowsTop) / view.pitch)));
  const end = Math.max(first, Math.min(count, Math.ceil((view.bottom - rowsTop) / view.pitch)));
  return { first, end };
}

/** Where each group's rows begin before anything is measured: each after the one before. */
export function estimatedRowsTop(view: ListView, groups: readonly { key: string; count: number }[], heading: number) {
  const tops: number[] = [];
  let at = 0;
  for (const group of groups) {
    const measured = view.rowsTop.get(group.key);
    at = measured ?? at + heading;
    tops.push(at);
    at += group.count * view.pitch;
  }
  return tops;
}

interface Measured {
  visibleTop: number;
  visibleBottom: number;
  pitch: number;
  rowsTop: Map<string, number>;
}

/** Reads the list's visible part, its row pitch and where each group's rows begin. */
function measure(list: HTMLElement, rowSelector: string, pitch: number): Measured | null {
  const scroller = list.parentElement;
  if (!scroller) return null;
  const listTop = list.getBoundingClientRect().top;
  const visibleTop = scroller.getBoundingClientRect().top + scroller.clientTop - listTop;
  const rowsTop = new Map<string, number>();
  for (const spacer of list.querySelectorAll<HTMLElement>("[data-rows-of]")) {
    rowsTop.set(spacer.dataset.rowsOf!, spacer.getBoundingClientRect().top - listTop);
  }
  // Two rows side by side in the document give the pitch, the gap between them included.
  const row = list.querySelector<HTMLElement>(`${rowSelector} + ${rowSelector}`);
  const measuredPitch = row ? row.getBoundingClientRect().top - row.previousElementSibling!.getBoundingClientRect().top : 0;
  return {
    visibleTop,
    visibleBottom: visibleTop + (scroller.clientHeight || window.innerHeight),
    pitch: measuredPitch > 0 ? measuredPitch : pitch,
    rowsTop,
  };
}

function sameTops(a: ReadonlyMap<string, number>, b: ReadonlyMap<string, number>) {
  if (a.size !== b.size) return false;
  for (const [key, top] of a) if (Math.abs((b.get(key) ?? Infinity) - top) >= 0.5) return false;
  return true;
}

/**
 * The window of a list element whose parent scrolls it, and whose rows `rowSelector` finds. It
 * follows scrolling, resizing and every render (rows added or removed move the groups below).
 */
export function useListWindow(list: RefObject<HTMLElement | null>, rowSelector: string): ListView {
  const [view, setView] = useState<ListView>(() => ({
    top: -windowMargin,
    bottom: window.innerHeight + windowMargin,
    pitch: assumedPitch,
    rowsTop: new Map(),
  }));
  const current = useRef(view);
  current.current = view;

  const refresh = useRef(() => {});
  refresh.current = () => {
    const element = list.current;
    if (!element) return;
    const shown = current.current;
    const seen = measure(element, rowSelector, shown.pitch);
    if (!seen) return;
    const covered =
      seen.visibleTop - refreshMargin >= shown.top && seen.visibleBottom + refreshMargin <= shown.bottom;
    if (covered && seen.pitch === shown.pitch && sameTops(seen.rowsTop, shown.rowsTop)) return;
    setView({
      top: seen.visibleTop - windowMargin,
      bottom: seen.visibleBottom + windowMargin,
      pitch: seen.pitch,
      rowsTop: seen.rowsTop,
    });
  };

  // After every render: what it placed may have moved what comes after it.
  useLayoutEffect(() => refresh.current());

  useLayoutEffect(() => {
    const scroller = list.current?.parentElement;
    if (!scroller) return;
    let frame = 0;
    const soon = () => {
      if (frame === 0) {
        frame = requestAnimationFrame(() => {
          frame = 0;
          refresh.current();
        });
      }
    };
    scroller.addEventListener("scroll", soon, { passive: true });
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(soon);
    resized?.observe(scroller);
    return () => {
      scroller.removeEventListener("scroll", soon);
      resized?.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [list]);

  return view;
}

import { useEffectEvent, useLayoutEffect, useRef, useState, type RefObject } from "react";
import type { Id } from "../state/library_types";

/**
 * A long list puts only the rows near its visible part into the document, with a spacer before
 * and after each group's rows standing for the rest: with ten thousand rows in the document every
 * frame of the web view costs time in proportion to them, typing and scrolling included. Rows keep
 * their places in the flow of the document; a spacer is as tall as the rows it stands for, each
 * as measured when it was last shown, or as the mean of the measured rows until then. The row
 * holding the focus stays in the document, in its place, however far the list is scrolled from it
 * or it moves. A list of at most `wholeListRows` rows is whole in the document, without spacers.
 */

/** Rows of the open groups together up to which a list is whole: so many cost a frame a few
 *  milliseconds, and beyond them each frame's cost grows with the rows. */
export const wholeListRows = 250;

/** How far beyond the visible part rows are kept, in CSS pixels. */
export const windowMargin = 1000;
/** A window is laid out again once the visible part comes this close to its edge. */
const refreshMargin = 250;
/** The distance from one row's top to the next one's before any row has been measured. */
const assumedPitch = 53;

export interface ListView {
  /** The window, in pixels from the top of the list's content. */
  top: number;
  bottom: number;
  /** Where each group's rows (its leading spacer) begin, by group key. */
  rowsTop: ReadonlyMap<string, number>;
  /** The distance from a shown row's top to the next row's, by row. */
  pitches: ReadonlyMap<Id, number>;
  /** The pitch of a row not measured yet. */
  assumed: number;
  /** The space between two rows standing side by side. */
  gap: number;
}

export interface RowRange {
  first: number;
  /** One past the last row shown. */
  end: number;
  /** The heights of the spacers standing for the rows before and after. */
  before: number;
  after: number;
}

const pitchOf = (view: ListView, row: Id) => view.pitches.get(row) ?? view.assumed;

function pitchesOf(view: ListView, rows: readonly Id[], from: number, to: number) {
  let sum = 0;
  for (let index = from; index < to; index++) sum += pitchOf(view, rows[index]);
  return sum;
}

/** The rows of a group starting at `rowsTop` that fall within the view. */
export function rowsInView(view: ListView, rowsTop: number, rows: readonly Id[]): RowRange {
  let at = rowsTop;
  let first = 0;
  while (first < rows.length && at + pitchOf(view, rows[first]) <= view.top) at += pitchOf(view, rows[first++]);
  const before = at - rowsTop;
  let end = first;
  while (end < rows.length && at < view.bottom) at += pitchOf(view, rows[end++]);
  return { first, end, before, after: pitchesOf(view, rows, end, rows.length) };
}

/** What a group puts into the document, in order: rows by their index in the group, and spacers
 *  standing for the rows left out. */
export type RowSlot = { row: number } | { spacer: "before" | "between" | "after"; height: number };

const rowsFrom = (first: number, end: number): RowSlot[] => Array.from({ length: end - first }, (_, index) => ({ row: first + index }));
const spacer = (place: "before" | "between" | "after", height: number): RowSlot => ({ spacer: place, height });

/**
 * The slots of a group starting at `rowsTop`: its rows within the view between a spacer before
 * and one after them, and the `kept` row, when it lies outside them, in its own place.
 */
export function rowSlots(view: ListView, rowsTop: number, rows: readonly Id[], kept: Id | null): RowSlot[] {
  const { first, end, before, after } = rowsInView(view, rowsTop, rows);
  const shown = rowsFrom(first, end);
  const at = kept === null ? -1 : rows.indexOf(kept);
  if (at < 0 || (at >= first && at < end)) return [spacer("before", before), ...shown, spacer("after", after)];
  const beforeKept = pitchesOf(view, rows, 0, at);
  const afterKept = pitchesOf(view, rows, at + 1, rows.length);
  if (first === end) return [spacer("before", beforeKept), { row: at }, spacer("after", afterKept)];
  // A row after a spacer has no space above it: a spacer between two rows stands for that space too.
  if (at < first) {
    const between = view.gap + pitchesOf(view, rows, at + 1, first);
    return [spacer("before", beforeKept), { row: at }, spacer("between", between), ...shown, spacer("after", after)];
  }
  const between = view.gap + pitchesOf(view, rows, end, at);
  return [spacer("before", before), ...shown, spacer("between", between), { row: at }, spacer("after", afterKept)];
}

export interface ListGroup {
  key: string;
  /** The rows the group shows when all are in the document; none while it is collapsed. */
  rows: readonly Id[];
}

/** Where each group's rows begin: as measured, or after the group before, past a heading. */
export function estimatedRowsTop(view: ListView, groups: readonly ListGroup[], heading: number) {
  const tops: number[] = [];
  let at = 0;
  for (const group of groups) {
    at = view.rowsTop.get(group.key) ?? at + heading;
    tops.push(at);
    at += pitchesOf(view, group.rows, 0, group.rows.length);
  }
  return tops;
}

export interface ListWindowOptions {
  /** Finds a row element among the list's descendants. */
  rowSelector: string;
  /** The list element scrolls itself; else its parent scrolls it. */
  scrollsItself: boolean;
}

/** What a render put into the document: the rows by group key, in document order, and whether
 *  they are a window of the list or all of it. */
interface Rendered {
  windowed: boolean;
  rows: ReadonlyMap<string, readonly Id[]>;
}

const nothingRendered: Rendered = { windowed: false, rows: new Map() };

/** The list's row elements with their rows, or null when the document does not hold the rows
 *  rendered. */
function rowsIn(list: HTMLElement, options: ListWindowOptions, rendered: Rendered) {
  const rows = [...rendered.rows.values()].flat();
  const elements = list.querySelectorAll(options.rowSelector);
  return elements.length === rows.length ? rows.map((row, index) => ({ row, element: elements[index] })) : null;
}

/** The row of the element holding the focus, when it is one of the list's. */
function focusedRow(list: HTMLElement, options: ListWindowOptions, rendered: Rendered) {
  const active = document.activeElement;
  const row = active && list.contains(active) ? active.closest(options.rowSelector) : null;
  return (row && rowsIn(list, options, rendered)?.find((shown) => shown.element === row)?.row) ?? null;
}

interface Seen {
  /** The space between two rows, where two shown rows stand side by side. */
  gap: number | null;
  visibleTop: number;
  visibleBottom: number;
  rowsTop: Map<string, number>;
  pitches: Map<Id, number>;
  /** The first row in the visible part and its distance from the visible part's top. */
  anchor: { row: Id; offset: number } | null;
}

/** Reads the visible part, where each group's rows begin and the pitch of each shown row. */
function look(list: HTMLElement, options: ListWindowOptions, rendered: Rendered, gap: number): Seen | null {
  const scroller = options.scrollsItself ? list : list.parentElement;
  if (!scroller) return null;
  const listBox = list.getBoundingClientRect();
  const origin = options.scrollsItself ? listBox.top + list.clientTop - list.scrollTop : listBox.top;
  const viewportTop = scroller.getBoundingClientRect().top + scroller.clientTop;
  const visibleTop = viewportTop - origin;
  const seen: Seen = {
    gap: null,
    visibleTop,
    visibleBottom: visibleTop + (scroller.clientHeight || window.innerHeight),
    rowsTop: new Map(),
    pitches: new Map(),
    anchor: null,
  };
  for (const spacer of list.querySelectorAll<HTMLElement>("[data-rows-of]")) {
    seen.rowsTop.set(spacer.dataset.rowsOf!, spacer.getBoundingClientRect().top - origin);
  }
  const rows = rowsIn(list, options, rendered) ?? [];
  const boxes = rows.map(({ element }) => element.getBoundingClientRect());
  // Whether a row's next one follows it in the document, with no spacer or group in between.
  const followed = rows.map(({ element }, index) => element.nextElementSibling === rows[index + 1]?.element);
  const pair = followed.indexOf(true);
  if (pair >= 0) seen.gap = boxes[pair + 1].top - boxes[pair].bottom;
  boxes.forEach((box, index) => {
    // A row's pitch reaches the next row's top; a row without one next to it, past the space a
    // next row would have above it.
    const next = followed[index] ? boxes[index + 1].top : box.bottom + (seen.gap ?? gap);
    // A row without a layout (the list not shown) tells nothing.
    if (next > box.top) seen.pitches.set(rows[index].row, next - box.top);
    if (!seen.anchor && box.bottom > viewportTop) seen.anchor = { row: rows[index].row, offset: box.top - viewportTop };
  });
  return seen;
}

// Apart, since the compiler takes an element reached through the list's ref for part of the
// hook's argument, which a hook must not change.
function scrollFurther(scroller: HTMLElement, by: number): void {
  scroller.scrollTop += by;
}

const differs = (a: number | undefined, b: number) => a === undefined || Math.abs(a - b) >= 0.5;

/**
 * The window of a list: gives, at each render, the slots of its groups. It follows scrolling,
 * resizing and every render: rows measured anew move what comes after them, and the row at the
 * top of the visible part stays where it was.
 */
export function useListWindow(list: RefObject<HTMLElement | null>, options: ListWindowOptions) {
  // What a render put in; a render that React throws away must not be measured, so the rows in
  // the document are those of the last render committed.
  const rendering = useRef<Rendered>(nothingRendered);
  const committed = useRef<Rendered>(nothingRendered);
  const pitches = useRef(new Map<Id, number>());
  const gap = useRef(0);
  const [view, setView] = useState<ListView>(() => ({
    top: -windowMargin,
    bottom: window.innerHeight + windowMargin,
    rowsTop: new Map(),
    pitches: new Map(),
    assumed: assumedPitch,
    gap: 0,
  }));
  // The view and the options of the last render committed, for the looks that follow it.
  const current = useRef(view);
  const anchor = useRef<Seen["anchor"]>(null);
  const optionsRef = useRef(options);

  const refresh = useEffectEvent(() => {
    const element = list.current;
    if (!element || !committed.current.windowed) return;
    const before = current.current;
    const seen = look(element, optionsRef.current, committed.current, gap.current);
    if (!seen) return;
    gap.current = seen.gap ?? gap.current;
    let moved = false;
    for (const [row, pitch] of seen.pitches) {
      if (differs(pitches.current.get(row), pitch)) {
        pitches.current.set(row, pitch);
        moved = true;
      }
    }
    for (const [group, top] of seen.rowsTop) moved ||= differs(before.rowsTop.get(group), top);
    const covered = seen.visibleTop - refreshMargin >= before.top && seen.visibleBottom + refreshMargin <= before.bottom;
    if (!moved && covered) return;
    anchor.current = seen.anchor;
    let sum = 0;
    for (const pitch of pitches.current.values()) sum += pitch;
    setView({
      top: seen.visibleTop - windowMargin,
      bottom: seen.visibleBottom + windowMargin,
      rowsTop: seen.rowsTop,
      pitches: new Map(pitches.current),
      assumed: pitches.current.size > 0 ? sum / pitches.current.size : assumedPitch,
      gap: gap.current,
    });
  });

  // After every render: keep the anchored row in place, then look again, since what the render
  // placed may have moved what comes after it.
  useLayoutEffect(() => {
    committed.current = rendering.current;
    current.current = view;
    optionsRef.current = options;
    const element = list.current;
    const kept = anchor.current;
    anchor.current = null;
    if (element && kept && committed.current.windowed) {
      const now = look(element, options, committed.current, gap.current)?.anchor;
      const scroller = options.scrollsItself ? element : element.parentElement;
      if (scroller && now && now.row === kept.row && Math.abs(now.offset - kept.offset) >= 0.5) {
        scrollFurther(scroller, now.offset - kept.offset);
      }
    }
    refresh();
  });

  useLayoutEffect(() => {
    const element = list.current;
    const scroller = optionsRef.current.scrollsItself ? element : element?.parentElement;
    if (!scroller) return;
    let frame = 0;
    const soon = () => {
      if (frame === 0) {
        frame = requestAnimationFrame(() => {
          frame = 0;
          refresh();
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

  /** The slots of each group, for this render. */
  return (groups: readonly ListGroup[], heading: number): RowSlot[][] => {
    let count = 0;
    for (const group of groups) count += group.rows.length;
    const windowed = count > wholeListRows;
    // The row holding the focus is not taken out of the document.
    const kept = windowed && list.current ? focusedRow(list.current, options, committed.current) : null;
    const tops = windowed ? estimatedRowsTop(view, groups, heading) : [];
    const slots = groups.map((group, index) =>
      windowed ? rowSlots(view, tops[index], group.rows, kept) : rowsFrom(0, group.rows.length),
    );
    const shownOf = (group: ListGroup, index: number) => slots[index].flatMap((slot) => ("row" in slot ? [group.rows[slot.row]] : []));
    rendering.current = { windowed, rows: new Map(groups.map((group, index) => [group.key, shownOf(group, index)])) };
    return slots;
  };
}

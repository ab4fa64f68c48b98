// A row that scrolls only sideways (the type chips) takes a vertical wheel turn as a sideways one.

export interface WheelTurn {
  deltaX: number;
  deltaY: number;
  /** 0: pixels, 1: lines, 2: pages, as WheelEvent counts them. */
  deltaMode: number;
}

export interface SidewaysRow {
  scrollLeft: number;
  scrollWidth: number;
  clientWidth: number;
}

const linePixels = 16;

/** How far the row moves for the turn, in pixels; 0 for a sideways turn (the row takes those by
 *  itself) and where the row cannot move that way, so the turn is left to the page. */
export function sidewaysScroll(turn: WheelTurn, row: SidewaysRow): number {
  if (Math.abs(turn.deltaX) >= Math.abs(turn.deltaY)) return 0;
  const unit = turn.deltaMode === 1 ? linePixels : turn.deltaMode === 2 ? row.clientWidth : 1;
  const end = Math.max(0, row.scrollWidth - row.clientWidth);
  const to = Math.min(end, Math.max(0, row.scrollLeft + turn.deltaY * unit));
  return to - row.scrollLeft;
}

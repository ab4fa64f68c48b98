// Where the platform cannot move the window from marked elements (macOS), the page reports the
// draggable part of the title bar instead: from its left edge to the first control.
import { useEffect, useRef } from "react";
import { usePage } from "../state/page_context";
import { scaleOf, viewOf, type PageState } from "../state/page_state";

export function draggableArea(bar: HTMLElement, zoom: number): { width: number; height: number } {
  const box = bar.getBoundingClientRect();
  const controls = [...bar.querySelectorAll("button, a, input")].map((element) => element.getBoundingClientRect().left);
  const edge = controls.length > 0 ? Math.min(...controls) : box.right;
  return { width: edge * zoom, height: box.bottom * zoom };
}

export function useDragRegionReport(state: PageState) {
  const page = usePage();
  const ref = useRef<HTMLElement>(null);
  const scale = scaleOf(state);
  const view = viewOf(state);
  const library = state.snapshot !== null;
  useEffect(() => {
    const bar = ref.current;
    if (state.macOS !== true || !bar) return;
    const report = () => {
      const { width, height } = draggableArea(bar, scale / 100);
      page.calls.reportDragRegion(width, height).catch(() => undefined);
    };
    report();
    const observer = new ResizeObserver(report);
    observer.observe(bar);
    return () => observer.disconnect();
  }, [page, state.macOS, scale, view, library, state.testLibrary]);
  return ref;
}

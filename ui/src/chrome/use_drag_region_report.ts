// Where the platform cannot move the window from marked elements (macOS), the page reports the
// draggable part of the title bar instead: from its left edge to the first control.
import { useEffect, useRef } from "react";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { scaleOf, viewOf } from "../state/page_state";

export function draggableArea(bar: HTMLElement, zoom: number): { width: number; height: number } {
  const box = bar.getBoundingClientRect();
  const controls = [...bar.querySelectorAll("button, a, input")].map((element) => element.getBoundingClientRect().left);
  const edge = controls.length > 0 ? Math.min(...controls) : box.right;
  return { width: edge * zoom, height: box.bottom * zoom };
}

export function useDragRegionReport() {
  const page = usePage();
  const ref = useRef<HTMLElement>(null);
  // Whatever moves the title bar's controls.
  const { macOS, scale, view, library, testLibrary } = usePageSlice((state) => ({
    macOS: state.macOS,
    scale: scaleOf(state),
    view: viewOf(state),
    library: state.snapshot !== null,
    testLibrary: state.testLibrary,
  }));
  useEffect(() => {
    const bar = ref.current;
    if (macOS !== true || !bar) return;
    const report = () => {
      const { width, height } = draggableArea(bar, scale / 100);
      page.calls.reportDragRegion(width, height).catch(() => undefined);
    };
    report();
    const observer = new ResizeObserver(report);
    observer.observe(bar);
    return () => observer.disconnect();
  }, [page, macOS, scale, view, library, testLibrary]);
  return ref;
}

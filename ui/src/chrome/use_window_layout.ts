// Lays the window out whenever the view, the scale, the layout's own busy flag or the presence
// of the library changes.
import { useEffect, useState } from "react";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { scaleOf, viewOf } from "../state/page_state";
import { createWindowLayout } from "./window_layout";

export function useWindowLayout(): void {
  const page = usePage();
  const [layout] = useState(() =>
    createWindowLayout(
      {
        wanted: () => {
          const now = page.get();
          return now.snapshot ? { view: viewOf(now), scale: scaleOf(now) } : null;
        },
        setLayoutBusy: (layoutBusy) => page.set({ layoutBusy }),
        setError: page.setError,
      },
      page.calls.window,
    ),
  );
  const { library, view, scale, layoutBusy } = usePageSlice((state) => ({
    library: state.snapshot !== null,
    view: viewOf(state),
    scale: scaleOf(state),
    layoutBusy: state.layoutBusy,
  }));
  useEffect(() => {
    void layout.apply();
  }, [layout, library, view, scale, layoutBusy]);
}

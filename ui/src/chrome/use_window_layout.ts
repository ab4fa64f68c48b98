// Lays the window out whenever the view, the scale, the layout's own busy flag or the presence
// of the library changes.
import { useEffect, useState } from "react";
import { usePage } from "../state/page_context";
import { scaleOf, viewOf, type PageState } from "../state/page_state";
import { createWindowLayout } from "./window_layout";

export function useWindowLayout(state: PageState): void {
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
  const library = state.snapshot !== null;
  const view = viewOf(state);
  const scale = scaleOf(state);
  useEffect(() => {
    void layout.apply();
  }, [layout, library, view, scale, state.layoutBusy]);
}

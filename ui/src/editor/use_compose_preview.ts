// The side panel's preview: what copying the draft would give, asked of the library 150 ms
// after the draft last changed, while the Preview tab is shown.
import { useEffect, useEffectEvent, useState } from "react";
import type { Block, Id } from "../state/library_types";
import { usePage } from "../state/page_context";

export const previewWaitMs = 150;

/** The last composed text, or null before the first answer and after a failure. The previous
 *  text stays until a new answer replaces it. */
export function useComposePreview(shown: boolean, text: string, blocks: Block[], chosen: readonly Id[]): string | null {
  const page = usePage();
  const [preview, setPreview] = useState<string | null>(null);
  // Serialising a long text costs a key a few ms, so only the shown preview pays it.
  const trigger = shown ? JSON.stringify([text, blocks, chosen]) : null;
  // The draft of the moment the wait ends.
  const compose = useEffectEvent(() => page.calls.composeDraft(text, blocks, [...chosen]));
  useEffect(() => {
    if (!shown) return;
    // A newer draft, or leaving the tab, drops a pending wait and any answer still to come.
    let current = true;
    const timer = setTimeout(() => {
      compose().then(
        (composed) => current && setPreview(composed),
        () => current && setPreview(null),
      );
    }, previewWaitMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [shown, trigger]);
  return preview;
}

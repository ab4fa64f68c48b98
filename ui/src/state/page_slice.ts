// How components read the part of the page state they show: a component renders again only when
// its slice changes, not on every change of the state (typing in an editor changes it at every
// key).
import { useState, useSyncExternalStore } from "react";
import { usePage } from "./page_context";
import type { PageState } from "./page_state";

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && Object.getPrototypeOf(value) === Object.prototype;

/** Whether two slices are the same: the same value, or records with the same values. */
export function sameSlice(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && Object.is(a[key], b[key]));
}

/** A function that answers the value it answered last while the new one is the same slice. */
function keepSame<T>(): (next: T) => T {
  let last: { value: T } | null = null;
  return (next) => {
    if (last === null || !sameSlice(last.value, next)) last = { value: next };
    return last.value;
  };
}

/** The slice of the page state that `select` takes: a value of the state, or a record of such
 *  values and values derived from them. */
export function usePageSlice<T>(select: (state: PageState) => T): T {
  const page = usePage();
  const [kept] = useState(keepSame<T>);
  return useSyncExternalStore(page.store.subscribe, () => kept(select(page.store.get())));
}

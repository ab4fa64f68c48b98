// The page's state lives here, outside React, so that handlers read the state of the moment they
// run in (an answer, a timer, an event) and stay the same functions across renders.
export type StateChange<T> = Partial<T> | ((state: T) => Partial<T>);

export interface Store<T> {
  get(): T;
  set(change: StateChange<T>): void;
  subscribe(listener: () => void): () => void;
}

export function createStore<T extends object>(initial: T): Store<T> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(change) {
      const patch = typeof change === "function" ? change(state) : change;
      state = { ...state, ...patch };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

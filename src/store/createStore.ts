import { useSyncExternalStore } from 'react';

/** A module-wide application state store: fields plus actions, subscribers told of every change. */
export interface Store<S> {
  getState: () => S;
  setState: (patch: Partial<S> | ((state: S) => Partial<S>)) => void;
  subscribe: (listener: () => void) => () => void;
}

type SetState<S> = Store<S>['setState'];

/** Builds a store; `init` receives `set` and `get` so that actions can live in the state itself. */
export function createStore<S extends object>(init: (set: SetState<S>, get: () => S) => S): Store<S> {
  const listeners = new Set<() => void>();
  let state: S;
  const get = (): S => state;
  const set: SetState<S> = (patch) => {
    const next = typeof patch === 'function' ? patch(state) : patch;
    const changed = (Object.keys(next) as (keyof S)[]).some((key) => !Object.is(state[key], next[key]));
    if (!changed) return;
    state = { ...state, ...next };
    for (const listener of [...listeners]) listener();
  };
  state = init(set, get);
  return {
    getState: get,
    setState: set,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/** Reads a slice of a store in a view and draws again when that slice changes. */
export function useStore<S, T>(store: Store<S>, selector: (state: S) => T): T {
  return useSyncExternalStore(
    store.subscribe,
    () => selector(store.getState()),
    () => selector(store.getState()),
  );
}

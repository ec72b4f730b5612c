import type { AiracCycle } from '../utils/airac/airacTimeline';
import { createStore, type Store } from './createStore';

/**
 * The AIRAC cycles of the back-end's navigation database. The store only holds them; the
 * navigation-data service (`services/navdata/airacCycles`) loads them and feeds it.
 */
export interface AiracCacheState {
  airacs: readonly AiracCycle[];
  /** The cycle the back-end's database is built from, or null. */
  current: AiracCycle | null;
  loading: boolean;
  error: string | null;
  fetched: boolean;
  /** A load has started. */
  startLoading: () => void;
  /** The cycles arrived; `current` is the one flagged as the database's. */
  setAiracs: (airacs: readonly AiracCycle[]) => void;
  /** The load failed with `message`; a later load tries again. */
  setError: (message: string) => void;
  /** The load was called off before it finished: back to the state before it. */
  cancelLoading: () => void;
}

/** A fresh AIRAC cache (the application uses the one below). */
export function createAiracCacheStore(): Store<AiracCacheState> {
  return createStore<AiracCacheState>((set) => ({
    airacs: [],
    current: null,
    loading: false,
    error: null,
    fetched: false,
    startLoading: () => set({ loading: true, error: null }),
    setAiracs: (airacs) =>
      set({ airacs, current: airacs.find((cycle) => cycle.is_current_db_effective === true) ?? null, loading: false, fetched: true }),
    setError: (message) => set({ loading: false, error: message }),
    cancelLoading: () => set({ loading: false }),
  }));
}

/** The application's AIRAC cache. */
export const airacCacheStore = createAiracCacheStore();

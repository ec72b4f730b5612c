import { t } from '../i18n';
import { isApiSuccess } from '../services/api/core/apiEnvelope';
import { getInfoAirac } from '../services/api/services/info';
import type { AiracCycle } from '../utils/airac/airacTimeline';
import { createStore, type Store } from './createStore';

/** The AIRAC cycles of the back-end's navigation database, loaded once per run. */
export interface AiracCacheState {
  airacs: readonly AiracCycle[];
  /** The cycle the back-end's database is built from, or null. */
  current: AiracCycle | null;
  loading: boolean;
  error: string | null;
  fetched: boolean;
  /** Loads the list unless it is loading or loaded; after a failure a new call tries again. */
  fetchAiracs(): Promise<void>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readCycles(data: unknown): AiracCycle[] {
  const list = isRecord(data) && Array.isArray(data.airacs) ? data.airacs : [];
  return list.filter(
    (item): item is AiracCycle =>
      isRecord(item) && typeof item.airac_name === 'string' && typeof item.effective_date === 'string' && typeof item.expiry_date === 'string',
  );
}

/** A fresh AIRAC cache over `load` (the back-end operation unless a test passes its own). */
export function createAiracCacheStore(load: () => Promise<unknown> = () => getInfoAirac()): Store<AiracCacheState> {
  return createStore<AiracCacheState>((set, get) => ({
    airacs: [],
    current: null,
    loading: false,
    error: null,
    fetched: false,
    async fetchAiracs() {
      if (get().loading || get().fetched) return;
      set({ loading: true, error: null });
      try {
        const envelope = await load();
        if (!isApiSuccess(envelope)) {
          const message = isRecord(envelope) && typeof envelope.message === 'string' && envelope.message.trim() ? envelope.message : '';
          throw new Error(message);
        }
        const airacs = readCycles(envelope.data);
        set({ airacs, current: airacs.find((cycle) => cycle.is_current_db_effective === true) ?? null, loading: false, fetched: true });
      } catch (error) {
        const message = error instanceof Error && error.message.trim() ? error.message : t('errors.loadAiracFailed');
        set({ loading: false, error: message });
      }
    },
  }));
}

/** The application's AIRAC cache. */
export const airacCacheStore = createAiracCacheStore();

import { t } from '../../i18n';
import { airacCacheStore, type AiracCacheState } from '../../store/airacCacheStore';
import type { Store } from '../../store/createStore';
import type { AiracCycle } from '../../utils/airac/airacTimeline';
import { isApiSuccess } from '../api/core/apiEnvelope';
import { getInfoAirac } from '../api/services/info';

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

/** The back-end's AIRAC cycles; a failed envelope fails with its message (empty when it has none). */
export async function requestAiracCycles(signal: AbortSignal): Promise<AiracCycle[]> {
  const envelope: unknown = await getInfoAirac({ signal });
  if (!isApiSuccess(envelope)) {
    const message = isRecord(envelope) && typeof envelope.message === 'string' ? envelope.message.trim() : '';
    throw new Error(message);
  }
  return readCycles(envelope.data);
}

/** Loads the AIRAC cycles into a store, once per run. */
export interface AiracCycleLoader {
  /**
   * Loads the list unless it is loaded; a call while it loads waits for the same request, and
   * after a failure a new call tries again. `signal` ends this caller's wait: the request is
   * called off once no caller waits for it any more.
   */
  fetchAiracs: (signal?: AbortSignal) => Promise<void>;
}

interface RunningLoad {
  controller: AbortController;
  waiting: number;
  done: Promise<void>;
}

/** A loader over `store` and `request` (the back-end operation unless a test passes its own). */
export function createAiracCycleLoader(
  store: Store<AiracCacheState>,
  request: (signal: AbortSignal) => Promise<readonly AiracCycle[]> = requestAiracCycles,
): AiracCycleLoader {
  let running: RunningLoad | null = null;

  const start = (): RunningLoad => {
    const controller = new AbortController();
    store.getState().startLoading();
    const done = request(controller.signal).then(
      (airacs) => {
        if (!controller.signal.aborted) store.getState().setAiracs(airacs);
      },
      (error: unknown) => {
        if (controller.signal.aborted) return;
        const message = error instanceof Error ? error.message.trim() : '';
        store.getState().setError(message || t('errors.loadAiracFailed'));
      },
    );
    const load: RunningLoad = { controller, waiting: 0, done };
    void done.then(() => {
      if (running === load) running = null;
    });
    return load;
  };

  const callOff = (load: RunningLoad) => {
    load.controller.abort();
    // A caller that comes later starts afresh instead of waiting for a request nobody wants.
    if (running === load) running = null;
    store.getState().cancelLoading();
  };

  return {
    fetchAiracs(signal) {
      if (store.getState().fetched || signal?.aborted) return Promise.resolve();
      running ??= start();
      const load = running;
      load.waiting += 1;
      if (signal) {
        const stopWaiting = () => {
          load.waiting -= 1;
          if (load.waiting === 0 && !load.controller.signal.aborted) callOff(load);
        };
        signal.addEventListener('abort', stopWaiting, { once: true });
        void load.done.then(() => signal.removeEventListener('abort', stopWaiting));
      }
      return load.done;
    },
  };
}

const loader = createAiracCycleLoader(airacCacheStore);

/** Loads the application's AIRAC cache (see `AiracCycleLoader.fetchAiracs`). */
export const fetchAiracs = (signal?: AbortSignal): Promise<void> => loader.fetchAiracs(signal);

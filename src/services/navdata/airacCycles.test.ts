import { describe, expect, it, vi } from 'vitest';
import { t } from '../../i18n';
import { createAiracCacheStore } from '../../store/airacCacheStore';
import type { AiracCycle } from '../../utils/airac/airacTimeline';
import { abortReason } from '../../utils/async/abortReason';
import { createAiracCycleLoader } from './airacCycles';

function createCycle(name: string, current: boolean): AiracCycle {
  return { pk_id: 1, airac_name: name, cycle_number: 1, effective_date: '2026-01-22', expiry_date: '2026-02-19', is_current_db_effective: current };
}

/** A request that waits until the test settles it, and reports whether it was called off. */
function createPendingRequest() {
  let settle: (cycles: AiracCycle[]) => void = () => undefined;
  const signals: AbortSignal[] = [];
  const request = vi.fn(
    (signal: AbortSignal) =>
      new Promise<AiracCycle[]>((resolve, reject) => {
        signals.push(signal);
        settle = resolve;
        signal.addEventListener('abort', () => reject(abortReason(signal)));
      }),
  );
  return { request, signals, settle: (cycles: AiracCycle[]) => settle(cycles) };
}

describe('AIRAC cycles', () => {
  it('loads once, picks the database cycle, and tries again only after a failure', async () => {
    const request = vi
      .fn()
      .mockRejectedValueOnce(new Error('Network error: no response from the service'))
      .mockResolvedValue([createCycle('2601', false), createCycle('2602', true)]);
    const store = createAiracCacheStore();
    const loader = createAiracCycleLoader(store, request);
    await loader.fetchAiracs();
    expect(store.getState()).toMatchObject({ error: 'Network error: no response from the service', fetched: false, loading: false });
    await Promise.all([loader.fetchAiracs(), loader.fetchAiracs()]);
    await loader.fetchAiracs();
    expect(request).toHaveBeenCalledTimes(2);
    expect(store.getState()).toMatchObject({ error: null, fetched: true });
    expect(store.getState().current?.airac_name).toBe('2602');
  });

  it('a failure without a message shows the fixed text', async () => {
    const store = createAiracCacheStore();
    await createAiracCycleLoader(store, () => Promise.reject(new Error(''))).fetchAiracs();
    expect(store.getState().error).toBe(t('errors.loadAiracFailed'));
  });

  it('calls the request off only when every caller stopped waiting; a later caller starts afresh', async () => {
    const pending = createPendingRequest();
    const store = createAiracCacheStore();
    const loader = createAiracCycleLoader(store, pending.request);
    const first = new AbortController();
    const second = new AbortController();
    void loader.fetchAiracs(first.signal);
    void loader.fetchAiracs(second.signal);
    first.abort();
    expect(pending.signals[0]?.aborted).toBe(false);
    second.abort();
    expect(pending.signals[0]?.aborted).toBe(true);
    expect(store.getState()).toMatchObject({ loading: false, error: null, fetched: false });

    const done = loader.fetchAiracs();
    expect(pending.request).toHaveBeenCalledTimes(2);
    pending.settle([createCycle('2603', true)]);
    await done;
    expect(store.getState()).toMatchObject({ loading: false, fetched: true, error: null });
  });
});

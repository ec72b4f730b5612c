import { describe, expect, it, vi } from 'vitest';
import { createAiracCacheStore } from './airacCacheStore';
import { t } from '../i18n';

function createCycle(name: string, current: boolean) {
  return { pk_id: 1, airac_name: name, cycle_number: 1, effective_date: '2026-01-22', expiry_date: '2026-02-19', is_current_db_effective: current };
}

describe('AIRAC cache', () => {
  it('loads once, picks the database cycle, and tries again only after a failure', async () => {
    const load = vi
      .fn()
      .mockRejectedValueOnce(new Error('Network error: no response from the service'))
      .mockResolvedValue({ code: 0, message: 'ok', data: { airacs: [createCycle('2601', false), createCycle('2602', true)] } });
    const store = createAiracCacheStore(load);
    await store.getState().fetchAiracs();
    expect(store.getState()).toMatchObject({ error: 'Network error: no response from the service', fetched: false, loading: false });
    await Promise.all([store.getState().fetchAiracs(), store.getState().fetchAiracs()]);
    await store.getState().fetchAiracs();
    expect(load).toHaveBeenCalledTimes(2);
    expect(store.getState()).toMatchObject({ error: null, fetched: true });
    expect(store.getState().current?.airac_name).toBe('2602');
  });

  it('a failed envelope without a message shows the fixed text', async () => {
    const store = createAiracCacheStore(async () => ({ code: 500, message: '', data: null }));
    await store.getState().fetchAiracs();
    expect(store.getState().error).toBe(t('errors.loadAiracFailed'));
  });
});

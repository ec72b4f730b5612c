import { beforeAll, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { createChartGeoCache, parseChartPlanview, type ChartGeoRequest } from './chartGeo';

const PLANVIEW = { latlng: { lat1: 22, lng1: 113, lat2: 23, lng2: 114 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } };
const ok = (data: unknown) => ({ code: 0, message: 'ok', data });

/** A cache whose requests the test answers one by one. */
function createCache() {
  const answers: ((value: unknown) => void)[] = [];
  const request = vi.fn<ChartGeoRequest>(() => new Promise((resolve) => answers.push(resolve)));
  return { cache: createChartGeoCache(request), request, answer: (index: number, value: unknown) => answers[index]?.(value) };
}

beforeAll(() => i18n.changeLanguage('en-US'));

describe('chart georeference', () => {
  it.each([
    ['a full plan view', { planview: PLANVIEW }, PLANVIEW],
    ['numbers sent as text', { planview: { latlng: { lat1: '22', lng1: '113', lat2: '23', lng2: '114' }, pixels: PLANVIEW.pixels } }, PLANVIEW],
    ['no plan view', { chart_id: '10-9' }, null],
    ['no data', null, null],
    ['a missing corner', { planview: { latlng: { lat1: 22, lng1: 113, lat2: 23 }, pixels: PLANVIEW.pixels } }, null],
    ['a rectangle without width', { planview: { latlng: PLANVIEW.latlng, pixels: { ...PLANVIEW.pixels, x2: 100 } } }, null],
  ])('reads %s', (_label, data, planview) => expect(parseChartPlanview(data)).toEqual(planview));

  it('shares a running request and keeps a found plan view for good', async () => {
    const { cache, request, answer } = createCache();
    const first = cache.fetch(' zsam ', '10-9');
    const second = cache.fetch('ZSAM', '10-9');
    answer(0, ok({ planview: PLANVIEW }));
    expect(await first).toEqual({ planview: PLANVIEW });
    expect(await second).toEqual({ planview: PLANVIEW });
    expect(await cache.fetch('ZSAM', '10-9')).toEqual({ planview: PLANVIEW });
    expect(request.mock.calls.map(([icao, chartId]) => `${icao}:${chartId}`)).toEqual(['ZSAM:10-9']);
  });

  it('asks again for a chart that had none, and fails with the message or its own text', async () => {
    const { cache, request, answer } = createCache();
    const none = cache.fetch('ZSAM', '20-1');
    answer(0, ok({}));
    expect(await none).toBeNull();
    const refused = cache.fetch('ZSAM', '20-1');
    answer(1, { code: 404, message: 'No geo data', data: null });
    await expect(refused).rejects.toThrow('No geo data');
    const silent = cache.fetch('ZSAM', '20-1');
    answer(2, { code: 500, message: ' ', data: null });
    await expect(silent).rejects.toThrow('Failed to fetch chart geo data');
    expect(request).toHaveBeenCalledTimes(3);
  });

  it('keeps nothing that answers after a reset', async () => {
    const { cache, request, answer } = createCache();
    const before = cache.fetch('ZSAM', '10-9');
    cache.reset();
    expect(request.mock.calls[0]?.[2].signal.aborted).toBe(true);
    answer(0, ok({ planview: PLANVIEW }));
    await before;
    const after = cache.fetch('ZSAM', '10-9');
    expect(request).toHaveBeenCalledTimes(2);
    answer(1, ok({}));
    expect(await after).toBeNull();
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import enUSAirports from '../../i18n/locales/airports/en-US';
import jaJPAirports from '../../i18n/locales/airports/ja-JP';
import zhCNAirports from '../../i18n/locales/airports/zh-CN';
import { ApiHttpError } from '../api/apiService';
import { createAirportWeatherService, WEATHER_FRESHNESS_MS, type WeatherFetcher } from './airportWeatherService';

const MINUTE = 60_000;

function envelope(data: unknown) {
  return { code: 200, message: 'ok', data };
}

/** A stand-in for the two weather operations: counts calls, answers from the current script. */
function createBackend() {
  const calls = { metar: 0, taf: 0 };
  const answers = {
    metar: (): Promise<unknown> => Promise.resolve(envelope({ icaoId: 'ZSAM', rawOb: `ZSAM obs ${calls.metar}` })),
    taf: (): Promise<unknown> => Promise.resolve(envelope({ icaoId: 'ZSAM', rawTAF: `TAF ZSAM ${calls.taf}`, fcsts: [{}] })),
  };
  const fetchMetar: WeatherFetcher = () => {
    calls.metar += 1;
    return answers.metar();
  };
  const fetchTaf: WeatherFetcher = () => {
    calls.taf += 1;
    return answers.taf();
  };
  return { calls, answers, service: createAirportWeatherService({ fetchMetar, fetchTaf }) };
}

/** Lets the fetchers' promise chains settle. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-05-01T12:00:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('airport weather service', () => {
  it('shares one request of each kind between subscribers, polls while watched and keeps the cache after the last one leaves', async () => {
    const { calls, service } = createBackend();
    const seen: string[] = [];
    const first = service.subscribe('zsam', () => seen.push('first'));
    const second = service.subscribe(' ZSAM ', () => seen.push('second'));
    expect(service.snapshot('ZSAM').loading).toBe(true);
    await settle();
    expect(calls).toEqual({ metar: 1, taf: 1 });
    expect(service.snapshot('ZSAM')).toMatchObject({ loading: false, error: null, metar: { rawOb: 'ZSAM obs 1' } });
    expect(seen).toContain('second');

    await vi.advanceTimersByTimeAsync(WEATHER_FRESHNESS_MS);
    expect(calls).toEqual({ metar: 2, taf: 2 });

    first();
    second();
    await vi.advanceTimersByTimeAsync(2 * WEATHER_FRESHNESS_MS);
    expect(calls).toEqual({ metar: 2, taf: 2 });

    vi.setSystemTime(Date.now() - 2 * WEATHER_FRESHNESS_MS + 10 * MINUTE);
    const again = service.subscribe('ZSAM', () => {});
    await settle();
    expect(calls).toEqual({ metar: 2, taf: 2 });
    expect(service.snapshot('ZSAM').metar?.rawOb).toBe('ZSAM obs 2');
    again();
  });

  it('reloads after 15 minutes and on refresh, and answers a running load to a second caller', async () => {
    const { calls, service } = createBackend();
    const [a, b] = [service.load('ZSAM'), service.load('ZSAM')];
    await settle();
    await expect(a).resolves.toBe(await b);
    expect(calls).toEqual({ metar: 1, taf: 1 });

    await service.load('ZSAM');
    expect(calls).toEqual({ metar: 1, taf: 1 });
    void service.refresh('ZSAM');
    await settle();
    expect(calls).toEqual({ metar: 2, taf: 2 });

    vi.advanceTimersByTime(WEATHER_FRESHNESS_MS);
    void service.load('ZSAM');
    await settle();
    expect(calls).toEqual({ metar: 3, taf: 3 });
  });

  it.each([
    {
      name: 'a failed forecast keeps the cached one and reports its error',
      fail: { metar: false, taf: true },
      expected: { metar: { rawOb: 'ZSAM obs 2' }, taf: { rawTAF: 'TAF ZSAM 1' }, error: 'forecast down' },
    },
    {
      name: 'a failed observation keeps the cached one and reports its error',
      fail: { metar: true, taf: false },
      expected: { metar: { rawOb: 'ZSAM obs 1' }, taf: { rawTAF: 'TAF ZSAM 2' }, error: 'observation down' },
    },
    {
      name: 'both failing reports the observation error and leaves the cache alone',
      fail: { metar: true, taf: true },
      expected: { metar: { rawOb: 'ZSAM obs 1' }, taf: { rawTAF: 'TAF ZSAM 1' }, error: 'observation down' },
    },
  ])('$name, and the failed kind is not fresh', async ({ fail, expected }) => {
    const { calls, answers, service } = createBackend();
    await service.load('ZSAM');
    const updatedAt = service.snapshot('ZSAM').updatedAt;
    const healthy = { ...answers };
    if (fail.metar) answers.metar = () => Promise.reject(new ApiHttpError('observation down', { status: 502 }));
    if (fail.taf) answers.taf = () => Promise.resolve({ code: 502, message: 'forecast down', data: null });
    vi.advanceTimersByTime(WEATHER_FRESHNESS_MS + MINUTE);
    const snapshot = await service.load('ZSAM');
    expect(snapshot).toMatchObject({ ...expected, loading: false });
    expect(snapshot.updatedAt === updatedAt).toBe(fail.metar && fail.taf);

    Object.assign(answers, healthy);
    await service.load('ZSAM');
    expect(calls).toEqual({ metar: 3, taf: 3 });
    expect(service.snapshot('ZSAM').error).toBeNull();
  });

  it.each([
    { locale: 'zh-CN', expected: zhCNAirports.airports.weather.failedWithoutReason },
    { locale: 'en-US', expected: enUSAirports.airports.weather.failedWithoutReason },
    { locale: 'ja-JP', expected: jaJPAirports.airports.weather.failedWithoutReason },
  ] as const)('reports a failure answer without a message in the interface language ($locale)', async ({ locale, expected }) => {
    const startLocale = i18n.language;
    i18n.changeLanguage(locale);
    try {
      const { answers, service } = createBackend();
      answers.taf = () => Promise.resolve({ code: 502, message: '', data: null });
      expect((await service.load('ZSAM')).error).toBe(expected);
    } finally {
      i18n.changeLanguage(startLocale);
    }
  });

  it('takes the asked station from a list, else the first record, and stores null for an empty answer', async () => {
    const { answers, service } = createBackend();
    answers.metar = () => Promise.resolve(envelope([{ icaoId: 'ZSSS' }, { icaoId: 'zsam', rawOb: 'mine' }]));
    answers.taf = () => Promise.resolve(envelope([]));
    expect(await service.load('ZSAM')).toMatchObject({ metar: { rawOb: 'mine' }, taf: null, error: null });
    answers.metar = () => Promise.resolve(envelope([{ icaoId: 'ZSSS', rawOb: 'neighbour' }]));
    expect((await service.refresh('ZSAM')).metar?.rawOb).toBe('neighbour');
  });

  it('hands out the same snapshot while nothing changed, and the empty one for an empty code', async () => {
    const { service } = createBackend();
    await service.load('ZSAM');
    expect(service.snapshot('ZSAM')).toBe(service.snapshot('zsam'));
    expect(service.snapshot('  ')).toEqual({ metar: null, taf: null, updatedAt: null, loading: false, error: null });
    await expect(service.load('')).resolves.toMatchObject({ loading: false, metar: null });
  });

  it('reset stops polling and drops loads in flight', async () => {
    const { calls, answers, service } = createBackend();
    let answerLate: (value: unknown) => void = () => {};
    answers.metar = () => new Promise((resolve) => (answerLate = resolve));
    service.subscribe('ZSAM', () => {});
    await settle();
    service.reset();
    answerLate(envelope({ icaoId: 'ZSAM', rawOb: 'too late' }));
    await settle();
    expect(service.snapshot('ZSAM')).toMatchObject({ metar: null, taf: null, loading: false });
    await vi.advanceTimersByTimeAsync(2 * WEATHER_FRESHNESS_MS);
    expect(calls).toEqual({ metar: 1, taf: 1 });
  });
});

import { t } from '../../i18n';
import { apiService, isApiSuccess } from '../api/apiService';
import { registerUserBoundReset } from '../../store/userBoundResets';
import { createEpochCache } from '../../utils/createEpochCache';
import type { MetarRecord, TafRecord, WeatherSnapshot } from '../../types/weather';
import { pickReport } from './weatherReportReading';

/** How long fetched reports count as fresh, and the polling period while subscribed. */
export const WEATHER_FRESHNESS_MS = 900_000;

/** The snapshot of an airport nobody has asked about. */
export const EMPTY_WEATHER_SNAPSHOT: WeatherSnapshot = Object.freeze({ metar: null, taf: null, updatedAt: null, loading: false, error: null });

/** Fetches one kind of report for a station; resolves with the service's envelope. */
export type WeatherFetcher = (icao: string, signal: AbortSignal) => Promise<unknown>;

/** What the weather service is built from. */
export interface AirportWeatherServiceDeps {
  fetchMetar: WeatherFetcher;
  fetchTaf: WeatherFetcher;
  now?: () => number;
}

/** The shared airport weather: one cache, one request of each kind per airport at a time, polling while watched. */
export interface AirportWeatherService {
  subscribe: (icao: string, listener: () => void) => () => void;
  snapshot: (icao: string) => WeatherSnapshot;
  load: (icao: string, force?: boolean) => Promise<WeatherSnapshot>;
  refresh: (icao: string) => Promise<WeatherSnapshot>;
  /** Stops every timer, drops every cache and listener; loads in flight drop their results. */
  reset: () => void;
}

interface CacheEntry {
  metar: MetarRecord | null;
  taf: TafRecord | null;
  updatedAt: number;
  /** When each kind was last fetched successfully; a kind that failed keeps its older time. */
  metarFetchedAt: number | null;
  tafFetchedAt: number | null;
}

type Settled<T> = { ok: true; record: T | null } | { ok: false; error: string };

/** An error's message when it has one, else its text form. */
function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') {
    const message = (error as { message: string }).message;
    if (message) return message;
  }
  return String(error);
}

const normaliseKey = (icao: string) => icao.trim().toUpperCase();

/** Builds a weather service over two fetchers (the application's one uses the service client). */
export function createAirportWeatherService(deps: AirportWeatherServiceDeps): AirportWeatherService {
  const now = deps.now ?? Date.now;
  const epoch = createEpochCache();
  const cache = new Map<string, CacheEntry>();
  const loadingKeys = new Set<string>();
  const errors = new Map<string, string>();
  const listeners = new Map<string, Set<() => void>>();
  const subscriberCounts = new Map<string, number>();
  const timers = new Map<string, ReturnType<typeof setInterval>>();
  const runningLoads = new Map<string, Promise<WeatherSnapshot>>();
  const runningMetar = new Map<string, Promise<Settled<MetarRecord>>>();
  const runningTaf = new Map<string, Promise<Settled<TafRecord>>>();
  const lastSnapshots = new Map<string, WeatherSnapshot>();
  const controllers = new Set<AbortController>();

  function snapshotOf(key: string): WeatherSnapshot {
    if (key === '') return EMPTY_WEATHER_SNAPSHOT;
    const entry = cache.get(key);
    const next: WeatherSnapshot = {
      metar: entry?.metar ?? null,
      taf: entry?.taf ?? null,
      updatedAt: entry?.updatedAt ?? null,
      loading: loadingKeys.has(key),
      error: errors.get(key) ?? null,
    };
    const previous = lastSnapshots.get(key);
    if (
      previous &&
      previous.metar === next.metar &&
      previous.taf === next.taf &&
      previous.updatedAt === next.updatedAt &&
      previous.loading === next.loading &&
      previous.error === next.error
    ) {
      return previous;
    }
    lastSnapshots.set(key, next);
    return next;
  }

  function notify(key: string): void {
    for (const listener of [...(listeners.get(key) ?? [])]) listener();
  }

  function isFresh(entry: CacheEntry): boolean {
    if (entry.metarFetchedAt === null || entry.tafFetchedAt === null) return false;
    return now() - Math.min(entry.metarFetchedAt, entry.tafFetchedAt) < WEATHER_FRESHNESS_MS;
  }

  function shared<T extends { icaoId?: unknown }>(
    running: Map<string, Promise<Settled<T>>>,
    key: string,
    fetcher: WeatherFetcher,
  ): Promise<Settled<T>> {
    const current = running.get(key);
    if (current) return current;
    const controller = new AbortController();
    controllers.add(controller);
    const request: Promise<Settled<T>> = Promise.resolve()
      .then(() => fetcher(key, controller.signal))
      .then((envelope): Settled<T> => {
        if (!isApiSuccess(envelope)) {
          const message = typeof (envelope as { message?: unknown })?.message === 'string' ? (envelope as { message: string }).message : '';
          return { ok: false, error: message || t('airports.weather.failedWithoutReason') };
        }
        return { ok: true, record: pickReport<T>(envelope.data, key) };
      })
      .catch((error: unknown): Settled<T> => ({ ok: false, error: errorText(error) }))
      .finally(() => {
        controllers.delete(controller);
        if (running.get(key) === request) running.delete(key);
      });
    running.set(key, request);
    return request;
  }

  function startLoad(key: string): Promise<WeatherSnapshot> {
    const started = epoch.current();
    loadingKeys.add(key);
    errors.delete(key);
    notify(key);
    const task: Promise<WeatherSnapshot> = Promise.all([shared(runningMetar, key, deps.fetchMetar), shared(runningTaf, key, deps.fetchTaf)]).then(
      ([metar, taf]) => {
        if (!epoch.isCurrent(started)) return snapshotOf(key);
        if (!metar.ok && !taf.ok) {
          errors.set(key, metar.error);
        } else {
          const previous = cache.get(key);
          const at = now();
          cache.set(key, {
            metar: metar.ok ? metar.record : (previous?.metar ?? null),
            taf: taf.ok ? taf.record : (previous?.taf ?? null),
            updatedAt: at,
            metarFetchedAt: metar.ok ? at : (previous?.metarFetchedAt ?? null),
            tafFetchedAt: taf.ok ? at : (previous?.tafFetchedAt ?? null),
          });
          if (!taf.ok) errors.set(key, taf.error);
          else if (!metar.ok) errors.set(key, metar.error);
        }
        if (runningLoads.get(key) === task) {
          runningLoads.delete(key);
          loadingKeys.delete(key);
        }
        notify(key);
        return snapshotOf(key);
      },
    );
    runningLoads.set(key, task);
    return task;
  }

  function load(icao: string, force = false): Promise<WeatherSnapshot> {
    const key = normaliseKey(icao);
    if (key === '') return Promise.resolve(EMPTY_WEATHER_SNAPSHOT);
    if (!force) {
      const entry = cache.get(key);
      if (entry && isFresh(entry)) return Promise.resolve(snapshotOf(key));
      const running = runningLoads.get(key);
      if (running) return running;
    }
    return startLoad(key);
  }

  return {
    subscribe(icao, listener) {
      const key = normaliseKey(icao);
      if (key === '') return () => {};
      const set = listeners.get(key) ?? new Set();
      set.add(listener);
      listeners.set(key, set);
      const count = (subscriberCounts.get(key) ?? 0) + 1;
      subscriberCounts.set(key, count);
      if (count === 1) {
        if (!timers.has(key)) timers.set(key, setInterval(() => void load(key, true), WEATHER_FRESHNESS_MS));
        void load(key);
      }
      let subscribed = true;
      return () => {
        if (!subscribed) return;
        subscribed = false;
        listeners.get(key)?.delete(listener);
        const remaining = (subscriberCounts.get(key) ?? 0) - 1;
        if (remaining > 0) {
          subscriberCounts.set(key, remaining);
          return;
        }
        subscriberCounts.delete(key);
        const timer = timers.get(key);
        if (timer !== undefined) clearInterval(timer);
        timers.delete(key);
      };
    },
    snapshot: (icao) => snapshotOf(normaliseKey(icao)),
    load,
    refresh: (icao) => load(icao, true),
    reset() {
      epoch.invalidate();
      for (const timer of timers.values()) clearInterval(timer);
      for (const controller of controllers) controller.abort();
      for (const map of [cache, errors, listeners, subscriberCounts, timers, runningLoads, runningMetar, runningTaf, lastSnapshots]) map.clear();
      loadingKeys.clear();
      controllers.clear();
    },
  };
}

/** The application's airport weather service. */
export const airportWeatherService = createAirportWeatherService({
  fetchMetar: (icao, signal) => apiService.weatherMetar({ ids: icao }, { signal }),
  fetchTaf: (icao, signal) => apiService.weatherTaf({ ids: icao }, { signal }),
});

registerUserBoundReset('airportWeatherService', () => airportWeatherService.reset());

import { t } from '../../i18n';
import { registerUserBoundReset } from '../../store/userBoundResets';
import type { ChartGeoreference, ChartPlanview } from '../../types/chart';
import { createEpochCache, type EpochCache } from '../../utils/createEpochCache';
import { apiService } from '../api/apiService';
import { ApiHttpError } from '../api/core/apiHttpError';
import { isApiSuccess } from '../api/core/apiEnvelope';
import { createSharedRequests } from './sharedRequests';

/** Asks the back-end for a chart's georeference; resolves with the envelope. */
export type ChartGeoRequest = (icao: string, chartId: string, options: { signal: AbortSignal }) => Promise<unknown>;

/** Chart georeferences by airport and chart. */
export interface ChartGeoCache {
  /** The chart's plan view, or null when it has none; fails with the back-end's message. */
  fetch: (icao: string, chartId: string, options?: { signal?: AbortSignal }) => Promise<ChartGeoreference | null>;
  /** Forgets every georeference and drops the answers still on their way. */
  reset: () => void;
}

type Json = Record<string, unknown>;
const isRecord = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);

const numberOf = (value: unknown): number | null => {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof number === 'number' && Number.isFinite(number) ? number : null;
};

function numbers<K extends string>(value: unknown, keys: readonly K[]): Record<K, number> | null {
  if (!isRecord(value)) return null;
  const result = {} as Record<K, number>;
  for (const key of keys) {
    const number = numberOf(value[key]);
    if (number === null) return null;
    result[key] = number;
  }
  return result;
}

/**
 * The plan view of a georeference answer's `data`, or null when it has none. A reference
 * rectangle without width or height in either pixels or degrees cannot place anything and
 * counts as none.
 */
export function parseChartPlanview(data: unknown): ChartPlanview | null {
  const planview = isRecord(data) ? data.planview : undefined;
  if (!isRecord(planview)) return null;
  const latlng = numbers(planview.latlng, ['lat1', 'lng1', 'lat2', 'lng2'] as const);
  const pixels = numbers(planview.pixels, ['x1', 'y1', 'x2', 'y2'] as const);
  if (!latlng || !pixels) return null;
  if (latlng.lat1 === latlng.lat2 || latlng.lng1 === latlng.lng2 || pixels.x1 === pixels.x2 || pixels.y1 === pixels.y2) return null;
  return { latlng, pixels };
}

/** A georeference cache over `request` (the application's uses the service client). */
export function createChartGeoCache(request: ChartGeoRequest, epoch: EpochCache = createEpochCache()): ChartGeoCache {
  const found = new Map<string, ChartGeoreference>();
  const running = createSharedRequests<ChartGeoreference | null>();

  const fetchGeo = (key: string, icao: string, chartId: string) => async (signal: AbortSignal) => {
    const startedIn = epoch.current();
    const envelope = await request(icao, chartId, { signal });
    if (!isApiSuccess(envelope)) {
      const message = isRecord(envelope) && typeof envelope.message === 'string' ? envelope.message.trim() : '';
      throw new ApiHttpError(message || t('errors.chartGeoFailed'), { details: envelope });
    }
    const planview = parseChartPlanview(envelope.data);
    if (!planview) return null;
    const georeference = { planview };
    // Only a georeference is kept: a chart without one may get one with the next data.
    if (epoch.isCurrent(startedIn)) found.set(key, georeference);
    return georeference;
  };

  return {
    fetch(icao, chartId, options = {}) {
      const code = icao.trim().toUpperCase();
      const id = chartId.trim();
      const key = `${code}:${id}`;
      const cached = found.get(key);
      if (cached) return Promise.resolve(cached);
      return running.run(key, fetchGeo(key, code, id), options.signal);
    },
    reset() {
      epoch.invalidate();
      found.clear();
      running.abortAll();
    },
  };
}

/** The application's chart georeferences. */
export const chartGeoCache = createChartGeoCache((icao, chartId, options) => apiService.jeppesenChartsGeo(icao, chartId, options));

/** A chart's plan-view georeference through the application's cache. */
export const fetchChartGeo = (icao: string, chartId: string, options: { signal?: AbortSignal } = {}): Promise<ChartGeoreference | null> =>
  chartGeoCache.fetch(icao, chartId, options);

registerUserBoundReset('chartGeo', () => chartGeoCache.reset());

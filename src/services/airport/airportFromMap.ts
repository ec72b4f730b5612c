import { airportsPanelStore } from '../../store/airportsPanelStore';
import type { Store } from '../../store/createStore';
import type { AirportsPanelState } from '../../store/airportsPanelStore';
import { apiService, isApiSuccess } from '../api/apiService';
import { openAirport, type AirportPanelApi } from './airportPanelData';

/** The operations opening an airport from the map uses; tests pass their own. */
export interface AirportFromMapApi {
  airportByIcao: (icao: string, options: { signal: AbortSignal }) => Promise<unknown>;
  panel?: AirportPanelApi;
}

const defaultApi: AirportFromMapApi = { airportByIcao: (icao, options) => apiService.getInfoAirportByIcao(icao, options) };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The identifier a map airport symbol carries (`ident`, else `icao`), trimmed and upper-cased; null without one. */
export function airportIdentOfFeature(properties: unknown): string | null {
  if (!isRecord(properties)) return null;
  for (const key of ['ident', 'icao']) {
    const value = properties[key];
    if (typeof value === 'string' && value.trim() !== '') return value.trim().toUpperCase();
  }
  return null;
}

/**
 * Looks the airport up by its identifier and opens it in the airports panel's detail view;
 * `onFound` runs as soon as the record is in, before its details load (the caller shows the
 * panel then). Rejects when the back-end does not know it (the caller tells the user); a
 * cancellation is rethrown unchanged.
 */
export async function openAirportFromMap(
  ident: string,
  signal: AbortSignal,
  onFound: () => void = () => undefined,
  api: AirportFromMapApi = defaultApi,
  store: Store<AirportsPanelState> = airportsPanelStore,
): Promise<void> {
  const envelope = await api.airportByIcao(ident, { signal });
  if (!isApiSuccess(envelope) || !isRecord(envelope.data)) throw new Error(`airport ${ident} not found`);
  signal.throwIfAborted();
  const opened = openAirport(store, envelope.data, api.panel);
  onFound();
  await opened;
}

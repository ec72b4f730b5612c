import { apiService, isAbortError, isApiSuccess } from '../api/apiService';
import { registerUserBoundReset } from '../../store/userBoundResets';
import type { Store } from '../../store/createStore';
import type { AirportsPanelState } from '../../store/airportsPanelStore';
import type {
  AirportDetailCacheEntry,
  AirportHistoryItem,
  AirportRecord,
  AirportSectionLoading,
  FrequencyRecord,
  HistoryEntryRecord,
  RecordId,
  RunwayRecord,
} from '../../types/airport';
import { sortAirportsForQuery } from '../../utils/airport/airportSearchSort';
import { createEpochCache } from '../../utils/createEpochCache';
import { createRequestSequencer } from '../../utils/async/requestSequencer';
import { isSearchableQuery } from '../../utils/airport/searchQueryRule';

/** The pause after the last keystroke before a search is sent. */
export const SEARCH_DEBOUNCE_MS = 300;
/** The service's page size for airport searches. */
const SEARCH_LIMIT = 20;

/** The back-end operations the airports panel uses. */
export interface AirportPanelApi {
  searchText: (query: { keyword: string; type: 'airport'; page: number; limit: number }, options?: { signal?: AbortSignal }) => Promise<unknown>;
  userHistory: (options?: { signal?: AbortSignal }) => Promise<unknown>;
  userHistoryAdd: (body: { item_type: 'airport'; item_id: RecordId }) => Promise<unknown>;
  userHistoryDelete: (body: { history_ids: readonly string[] }) => Promise<unknown>;
  airportRunways: (icao: string, options?: { signal?: AbortSignal }) => Promise<unknown>;
  airportFrequencies: (icao: string, options?: { signal?: AbortSignal }) => Promise<unknown>;
}

/** The application's operations. */
export const defaultAirportPanelApi: AirportPanelApi = {
  searchText: (query, options) => apiService.searchText(query, options),
  userHistory: (options) => apiService.userHistory(options),
  userHistoryAdd: (body) => apiService.userHistoryAdd(body),
  userHistoryDelete: (body) => apiService.userHistoryDelete(body),
  airportRunways: (icao, options) => apiService.airportRunways(icao, options),
  airportFrequencies: (icao, options) => apiService.airportFrequencies(icao, options),
};

/** Signing out makes every panel load in flight drop its result. */
const userEpoch = createEpochCache();
registerUserBoundReset('airportPanelLoads', () => userEpoch.invalidate());

type PanelStore = Store<AirportsPanelState>;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const nonEmptyText = (value: unknown): string => (typeof value === 'string' || typeof value === 'number' ? String(value).trim() : '');

/** The `data` of a successful envelope, else undefined. */
function successData(envelope: unknown): unknown {
  return isApiSuccess(envelope) ? envelope.data : undefined;
}

function airportsOf(envelope: unknown): AirportRecord[] | null {
  if (!isApiSuccess(envelope)) return null;
  const list = isRecord(envelope.data) ? envelope.data.airports : undefined;
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

/**
 * An airport search for one view: a 300 ms pause, at least three characters (two with Chinese,
 * Japanese or Korean ones), and generations
 * so that only the answer for what is typed now is stored. A failed search keeps the last results.
 */
export function createAirportSearch(store: PanelStore, api: AirportPanelApi = defaultAirportPanelApi) {
  const sequencer = createRequestSequencer();
  let controller: AbortController | null = null;
  const currentQuery = () => store.getState().query.trim();

  async function search(text: string): Promise<void> {
    const trimmed = text.trim();
    if (!isSearchableQuery(trimmed)) {
      sequencer.invalidate();
      controller?.abort();
      store.getState().setSearchResults([], '');
      store.getState().setSearching(false);
      store.getState().setSearchSettledQuery(trimmed);
      return;
    }
    if ((await sequencer.schedule(SEARCH_DEBOUNCE_MS)) === 'cancelled' || currentQuery() !== trimmed) return;
    const generation = sequencer.next();
    const epoch = userEpoch.current();
    controller?.abort();
    const own = new AbortController();
    controller = own;
    store.getState().setSearching(true);
    try {
      const envelope = await api.searchText({ keyword: trimmed, type: 'airport', page: 1, limit: SEARCH_LIMIT }, { signal: own.signal });
      if (!sequencer.isLatest(generation) || !userEpoch.isCurrent(epoch) || currentQuery() !== trimmed) return;
      const airports = airportsOf(envelope);
      if (airports) store.getState().setSearchResults(sortAirportsForQuery(airports, trimmed), trimmed);
    } catch (error) {
      if (!isAbortError(error)) console.warn('[airports] search failed:', error instanceof Error ? error.message : error);
    } finally {
      if (sequencer.isLatest(generation)) {
        store.getState().setSearching(false);
        if (currentQuery() === trimmed) store.getState().setSearchSettledQuery(trimmed);
      }
      if (controller === own) controller = null;
    }
  }

  return {
    search,
    /** Cancels the pending pause and the running request (the view is going away). */
    dispose() {
      sequencer.invalidate();
      controller?.abort();
    },
  };
}

/**
 * The result Enter opens: the first one, but only when no search runs, the query is long
 * enough and the results belong to what is typed now; else null.
 */
export function firstResultToOpen(
  state: Pick<AirportsPanelState, 'query' | 'searching' | 'searchResults' | 'searchResultsKeyword'>,
): AirportRecord | null {
  const trimmed = state.query.trim();
  if (state.searching || !isSearchableQuery(trimmed) || state.searchResultsKeyword !== trimmed) return null;
  return state.searchResults[0] ?? null;
}

/** What the search page's result area shows. */
export type AirportResultsView = 'hidden' | 'pending' | 'results' | 'empty' | 'stale';

/**
 * The result area's state: `hidden` for a query too short to search; `empty` only once the
 * search for what is typed now has answered with nothing; `results` when the results belong to
 * what is typed; `pending` while typing, pausing or waiting (the previous results may stay
 * beside the spinner); `stale` when the search for what is typed failed and older results remain.
 */
export function airportResultsView(
  state: Pick<AirportsPanelState, 'query' | 'searching' | 'searchResults' | 'searchResultsKeyword' | 'searchSettledQuery'>,
): AirportResultsView {
  const trimmed = state.query.trim();
  if (!isSearchableQuery(trimmed)) return 'hidden';
  const answered = !state.searching && state.searchResultsKeyword === trimmed;
  if (answered) return state.searchResults.length === 0 ? 'empty' : 'results';
  if (state.searching || state.searchSettledQuery !== trimmed) return 'pending';
  return 'stale';
}

/**
 * History entries as the panel keeps them: snapshots first, then entries resolved by searching
 * their item id (the result with that id, else the first), de-duplicated by history id.
 */
export async function parseHistoryEntries(
  entries: readonly unknown[],
  resolve: (itemId: string) => Promise<AirportRecord | null>,
): Promise<AirportHistoryItem[]> {
  const records = entries.filter(isRecord) as HistoryEntryRecord[];
  const withSnapshot: AirportHistoryItem[] = [];
  for (const entry of records) {
    const historyId = nonEmptyText(entry.history_id);
    const data = entry.data;
    if (historyId && isRecord(data) && nonEmptyText(data.icao_code) && nonEmptyText(data.airport_name)) {
      withSnapshot.push({ historyId, airport: data });
    }
  }
  const unresolved = records.filter(
    (entry) => typeof entry.item_type === 'string' && entry.item_type.toLowerCase() === 'airport' && (entry.data === undefined || entry.data === null),
  );
  const resolved = await Promise.all(
    unresolved.map(async (entry): Promise<AirportHistoryItem | null> => {
      const historyId = nonEmptyText(entry.history_id);
      const itemId = nonEmptyText(entry.item_id);
      if (!historyId || !itemId) return null;
      const airport = await resolve(itemId).catch(() => null);
      return airport ? { historyId, airport } : null;
    }),
  );

  const byId = new Map<string, AirportHistoryItem>();
  for (const item of [...withSnapshot, ...resolved]) {
    if (item) byId.set(item.historyId, item);
  }
  return [...byId.values()];
}

let historyGeneration = 0;

/** Loads the user's history into the store; a failure keeps the previous list. */
export async function loadAirportHistory(store: PanelStore, api: AirportPanelApi = defaultAirportPanelApi): Promise<void> {
  const generation = ++historyGeneration;
  const epoch = userEpoch.current();
  const current = () => generation === historyGeneration && userEpoch.isCurrent(epoch);
  store.getState().setLoadingHistory(true);
  try {
    const data = successData(await api.userHistory());
    if (data === undefined || !current()) return;
    const entries = isRecord(data) && Array.isArray(data.history) ? data.history : [];
    const history = await parseHistoryEntries(entries, async (itemId) => {
      const airports = airportsOf(await api.searchText({ keyword: itemId, type: 'airport', page: 1, limit: SEARCH_LIMIT }));
      return airports?.find((airport) => airport.id !== undefined && String(airport.id) === itemId) ?? airports?.[0] ?? null;
    });
    if (current()) store.getState().setHistory(history);
  } catch (error) {
    console.warn('[airports] history failed:', error instanceof Error ? error.message : error);
  } finally {
    if (current()) store.getState().setLoadingHistory(false);
  }
}

/**
 * Deletes history entries and reloads the list. Nothing happens for an empty selection; after
 * a failure the selection stays and the list is not reloaded.
 */
export async function deleteAirportHistory(
  store: PanelStore,
  ids: readonly string[],
  api: AirportPanelApi = defaultAirportPanelApi,
): Promise<void> {
  if (ids.length === 0) return;
  try {
    if (!isApiSuccess(await api.userHistoryDelete({ history_ids: ids }))) return;
  } catch (error) {
    console.warn('[airports] history delete failed:', error instanceof Error ? error.message : error);
    return;
  }
  store.getState().setSelectedHistoryIds([]);
  await loadAirportHistory(store, api);
}

/** A detail cache entry for `airport` with every other field at its default. */
export function createDetailCacheEntry(airport: AirportRecord, previous?: AirportDetailCacheEntry): AirportDetailCacheEntry {
  const icao = nonEmptyText(airport.airport_identifier).toUpperCase();
  return {
    runways: [],
    frequencies: [],
    weather: null,
    procedures: { airport_icao: icao, runways: {} },
    proceduresLoaded: false,
    proceduresError: null,
    runwayAnalysisOpen: false,
    runwayAnalysisDone: false,
    runwayAnalysisSections: null,
    runwayAnalysisError: null,
    weatherAnalysisOpen: false,
    weatherAnalysisDone: false,
    weatherAnalysisSections: null,
    weatherAnalysisError: null,
    infoAnalysisOpen: false,
    infoAnalysisDone: false,
    infoAnalysisSections: null,
    infoAnalysisError: null,
    atisExplainAnalysisOpen: false,
    atisExplainAnalysisDone: false,
    atisExplainAnalysisSections: null,
    atisExplainAnalysisError: null,
    infoAssistReportDone: false,
    infoAssistReportSections: null,
    infoAssistReportError: null,
    atisGenerationResult: null,
    ...previous,
    airport,
    sectionLoading: { runway: false, frequency: false, procedure: false, weather: false },
    updatedAt: Date.now(),
  };
}

/** The detail cache key of an airport: its trimmed ICAO code as stored. */
export function detailCacheKey(airport: AirportRecord | null | undefined): string {
  return nonEmptyText(airport?.airport_identifier);
}

/** Merges `patch` into the entry present now (field by field for `sectionLoading`); nothing when it is gone. */
type DetailPatch = Omit<Partial<AirportDetailCacheEntry>, 'sectionLoading'> & { sectionLoading?: Partial<AirportSectionLoading> };

function patchDetailEntry(store: PanelStore, key: string, patch: DetailPatch): void {
  const entry = store.getState().detailCache[key];
  if (!entry) return;
  store.getState().upsertDetailCache(key, {
    ...entry,
    ...patch,
    sectionLoading: { ...entry.sectionLoading, ...patch.sectionLoading },
    updatedAt: Date.now(),
  });
}

const listOf = <T>(envelope: unknown): T[] | null => {
  if (!isApiSuccess(envelope)) return null;
  return Array.isArray(envelope.data) ? (envelope.data.filter(isRecord) as T[]) : [];
};

/**
 * Fills an airport's detail cache entry with its runways and frequencies. A section counts as
 * cached when it holds at least one record; an empty section is asked for again.
 */
export async function loadAirportDetail(store: PanelStore, airport: AirportRecord, api: AirportPanelApi = defaultAirportPanelApi): Promise<void> {
  const key = detailCacheKey(airport);
  if (key === '') return;
  const previous = store.getState().detailCache[key];
  const needRunways = !(previous && previous.runways.length > 0);
  const needFrequencies = !(previous && previous.frequencies.length > 0);
  if (!needRunways && !needFrequencies) return;

  const epoch = userEpoch.current();
  store.getState().setLoadingDetail(true);
  const entry = createDetailCacheEntry(airport, previous);
  entry.sectionLoading = { runway: needRunways, frequency: needFrequencies, procedure: false, weather: false };
  store.getState().upsertDetailCache(key, entry);

  const section = async <T>(
    needed: boolean,
    request: () => Promise<unknown>,
    apply: (list: T[]) => Partial<AirportDetailCacheEntry>,
    flag: 'runway' | 'frequency',
  ) => {
    if (!needed) return;
    let list: T[] | null = null;
    try {
      list = listOf<T>(await request());
    } catch (error) {
      console.warn(`[airports] ${flag} list of ${key} failed:`, error instanceof Error ? error.message : error);
    }
    if (!userEpoch.isCurrent(epoch)) return;
    const done = { [flag]: false };
    patchDetailEntry(store, key, list ? { ...apply(list), sectionLoading: done } : { sectionLoading: done });
  };

  await Promise.all([
    section<RunwayRecord>(needRunways, () => api.airportRunways(key), (runways) => ({ runways }), 'runway'),
    section<FrequencyRecord>(needFrequencies, () => api.airportFrequencies(key), (frequencies) => ({ frequencies }), 'frequency'),
  ]);
  if (userEpoch.isCurrent(epoch)) store.getState().setLoadingDetail(false);
}

/**
 * Opens an airport: selects it, shows the detail page, loads its details, then adds it to the
 * history (failures there report nothing).
 */
export async function openAirport(store: PanelStore, airport: AirportRecord, api: AirportPanelApi = defaultAirportPanelApi): Promise<void> {
  store.getState().setSelectedAirport(airport);
  store.getState().setPage('detail');
  await loadAirportDetail(store, airport, api);
  if (airport.id === undefined || airport.id === null || String(airport.id).trim() === '') return;
  try {
    await api.userHistoryAdd({ item_type: 'airport', item_id: airport.id });
  } catch (error) {
    console.warn('[airports] history add failed:', error instanceof Error ? error.message : error);
  }
}

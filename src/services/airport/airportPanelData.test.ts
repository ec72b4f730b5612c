import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { waitForState } from '../../test/waitForState';
import { runUserBoundResets } from '../../store/userBoundResets';
import { airportsPanelStore } from '../../store/airportsPanelStore';
import type { AirportRecord } from '../../types/airport';
import {
  airportResultsView,
  createAirportSearch,
  deleteAirportHistory,
  firstResultToOpen,
  loadAirportHistory,
  openAirport,
  parseHistoryEntries,
  type AirportPanelApi,
} from './airportPanelData';

const ok = (data: unknown) => ({ code: 200, message: 'ok', data });

function createAirport(icao: string, id: number | string = icao): AirportRecord {
  return { id, airport_identifier: icao, icao_code: icao, airport_name: `${icao} airport` };
}

/** The panel's operations answering from small tables; every call is logged. */
function createApi(overrides: Partial<AirportPanelApi> = {}) {
  const calls: string[] = [];
  const api: AirportPanelApi = {
    searchText: (query) => {
      calls.push(`search ${query.keyword}`);
      return Promise.resolve(ok({ airports: [createAirport(`${query.keyword}X`), createAirport(query.keyword)] }));
    },
    userHistory: () => {
      calls.push('history');
      return Promise.resolve(ok({ history: [{ history_id: 7, item_type: 'airport', item_id: 1, data: createAirport('ZSAM', 1) }] }));
    },
    userHistoryAdd: (body) => {
      calls.push(`add ${body.item_id}`);
      return Promise.resolve(ok(null));
    },
    userHistoryDelete: (body) => {
      calls.push(`delete ${body.history_ids.join(',')}`);
      return Promise.resolve(ok({ deleted: 1 }));
    },
    airportRunways: (icao) => {
      calls.push(`runways ${icao}`);
      return Promise.resolve(ok([{ runway_identifier: 'RW05' }, { runway_identifier: 'RW23' }]));
    },
    airportFrequencies: (icao) => {
      calls.push(`frequencies ${icao}`);
      return Promise.resolve(ok([{ communication_type: 'TWR' }]));
    },
    ...overrides,
  };
  return { api, calls };
}

const state = () => airportsPanelStore.getState();

beforeEach(() => {
  runUserBoundResets();
});

describe('airport search', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function type(search: (text: string) => Promise<void>, text: string) {
    state().setQuery(text);
    void search(text);
    await vi.advanceTimersByTimeAsync(100);
  }

  it('sends nothing below three characters and one request 300 ms after the last keystroke, settling on each', async () => {
    const { api, calls } = createApi();
    const { search } = createAirportSearch(airportsPanelStore, api);
    state().setSearchResults([createAirport('OLD')], 'OLD');
    await type(search, 'ZS');
    expect(state()).toMatchObject({ searchResults: [], searchSettledQuery: 'ZS' });
    for (const text of ['ZSA', 'ZSAM']) await type(search, text);
    expect(calls).toEqual([]);
    expect(state().searchSettledQuery).toBe('ZS');
    await vi.advanceTimersByTimeAsync(200);
    expect(calls).toEqual(['search ZSAM']);
    expect(state().searchResults.map((airport) => airport.airport_identifier)).toEqual(['ZSAM', 'ZSAMX']);
    expect(state()).toMatchObject({ searchResultsKeyword: 'ZSAM', searching: false, searchSettledQuery: 'ZSAM' });
  });

  it('drops an answer overtaken by a newer search and keeps results when a search fails', async () => {
    let answerFirst: (value: unknown) => void = () => {};
    let round = 0;
    const { api } = createApi({
      searchText: (query) => {
        round += 1;
        if (round === 1) return new Promise((resolve) => (answerFirst = resolve));
        if (round === 2) return Promise.resolve(ok({ airports: [createAirport(query.keyword)] }));
        return Promise.reject(new Error('offline'));
      },
    });
    const { search } = createAirportSearch(airportsPanelStore, api);
    await type(search, 'ZSA');
    await vi.advanceTimersByTimeAsync(300);
    await type(search, 'ZSAM');
    await vi.advanceTimersByTimeAsync(300);
    answerFirst(ok({ airports: [createAirport('ZSAJ')] }));
    await vi.advanceTimersByTimeAsync(0);
    expect(state().searchResults.map((airport) => airport.airport_identifier)).toEqual(['ZSAM']);

    await type(search, 'ZSAMX');
    await vi.advanceTimersByTimeAsync(300);
    expect(state()).toMatchObject({ searching: false, searchResultsKeyword: 'ZSAM', searchSettledQuery: 'ZSAMX' });
    expect(state().searchResults).toHaveLength(1);
  });
});

describe('result area', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('never says "no airports" before the answer for what is typed, and says it once that answer is empty', async () => {
    const answers: ((value: unknown) => void)[] = [];
    const { api, calls } = createApi({
      searchText: (query) => {
        calls.push(`search ${query.keyword}`);
        return new Promise((resolve) => answers.push(resolve));
      },
    });
    const { search } = createAirportSearch(airportsPanelStore, api);
    const seen: string[] = [];
    const unsubscribe = airportsPanelStore.subscribe(() => seen.push(airportResultsView(state())));
    const typeText = (text: string) => {
      state().setQuery(text);
      void search(text);
    };

    typeText('厦');
    expect(airportResultsView(state())).toBe('hidden');
    typeText('厦门');
    await vi.advanceTimersByTimeAsync(299);
    expect(airportResultsView(state())).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(['search 厦门']);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(airportResultsView(state())).toBe('pending');
    expect(seen).not.toContain('empty');

    answers[0]?.(ok({ airports: [] }));
    await vi.advanceTimersByTimeAsync(0);
    expect(airportResultsView(state())).toBe('empty');
    unsubscribe();
  });

  it.each([
    { name: 'too short', query: 'ZS', searching: false, keyword: '', settled: 'ZS', results: [], expected: 'hidden' },
    { name: 'pausing after an empty answer for an older text', query: 'ZSAMX', searching: false, keyword: 'ZSAM', settled: 'ZSAM', results: [], expected: 'pending' },
    { name: 'answered with airports', query: 'ZSAM ', searching: false, keyword: 'ZSAM', settled: 'ZSAM', results: [createAirport('ZSAM')], expected: 'results' },
    { name: 'answered, but a newer search runs', query: 'ZSAM', searching: true, keyword: 'ZSAM', settled: 'ZSA', results: [], expected: 'pending' },
    { name: 'the search for this text failed', query: 'ZSAMX', searching: false, keyword: 'ZSAM', settled: 'ZSAMX', results: [createAirport('ZSAM')], expected: 'stale' },
  ])('$name: $expected', ({ query, searching, keyword, settled, results, expected }) => {
    expect(airportResultsView({ query, searching, searchResults: results, searchResultsKeyword: keyword, searchSettledQuery: settled })).toBe(expected);
  });
});

describe('firstResultToOpen', () => {
  const zsam = createAirport('ZSAM');
  it.each([
    { name: 'the first result of what is typed', query: ' ZSAM ', searching: false, keyword: 'ZSAM', results: [zsam], expected: zsam },
    { name: 'nothing while a search runs', query: 'ZSAM', searching: true, keyword: 'ZSAM', results: [zsam], expected: null },
    { name: 'nothing before the answer for the new text', query: 'ZSAMX', searching: false, keyword: 'ZSAM', results: [zsam], expected: null },
    { name: 'nothing below three characters', query: 'ZS', searching: false, keyword: 'ZS', results: [zsam], expected: null },
    { name: 'nothing without results', query: 'ZSAM', searching: false, keyword: 'ZSAM', results: [], expected: null },
    { name: 'two Chinese characters are enough', query: '厦门', searching: false, keyword: '厦门', results: [zsam], expected: zsam },
  ])('$name', ({ query, searching, keyword, results, expected }) => {
    expect(firstResultToOpen({ query, searching, searchResults: results, searchResultsKeyword: keyword })).toBe(expected);
  });
});

describe('parseHistoryEntries', () => {
  it('keeps snapshots, resolves entries without one, drops the unresolvable and de-duplicates by history id', async () => {
    const searched: string[] = [];
    const resolve = (itemId: string) => {
      searched.push(itemId);
      return Promise.resolve(itemId === '404' ? null : createAirport(`R${itemId}`, itemId));
    };
    const items = await parseHistoryEntries(
      [
        { history_id: 1, item_type: 'airport', item_id: 10, data: createAirport('ZSAM', 10) },
        { history_id: 2, item_type: 'AIRPORT', item_id: 20 },
        { history_id: 3, item_type: 'airport', item_id: 404 },
        { history_id: '', item_type: 'airport', item_id: 30 },
        { history_id: 4, item_type: 'airport', item_id: 40, data: { icao_code: 'ZSSS' } },
        { history_id: 1, item_type: 'airport', item_id: 11, data: createAirport('ZSPD', 11) },
        { history_id: 5, item_type: 'navaid', item_id: 50 },
        'not an entry',
      ],
      resolve,
    );
    expect(items.map((item) => [item.historyId, item.airport.airport_identifier])).toEqual([
      ['1', 'ZSPD'],
      ['2', 'R20'],
    ]);
    expect(searched.sort()).toEqual(['20', '404']);
  });

  it('resolves to the result with the stored id, else to the first result', async () => {
    const answers: Record<string, AirportRecord[]> = { '7': [createAirport('AAAA', 1), createAirport('BBBB', 7)], '8': [createAirport('CCCC', 1), createAirport('DDDD', 2)] };
    const { api } = createApi({
      userHistory: () => Promise.resolve(ok({ history: [{ history_id: 1, item_type: 'airport', item_id: 7 }, { history_id: 2, item_type: 'airport', item_id: 8 }] })),
      searchText: (query) => Promise.resolve(ok({ airports: answers[query.keyword] ?? [] })),
    });
    await loadAirportHistory(airportsPanelStore, api);
    expect(state().history.map((item) => item.airport.airport_identifier)).toEqual(['BBBB', 'CCCC']);
    expect(state().loadingHistory).toBe(false);
  });
});

describe('history changes', () => {
  it.each([
    { name: 'a successful delete clears the selection and reloads', answer: () => Promise.resolve(ok({ deleted: 1 })), selection: [], calls: ['delete 7', 'history'] },
    { name: 'a refused delete keeps the selection', answer: () => Promise.resolve({ code: 400, message: 'bad', data: null }), selection: ['7'], calls: ['delete 7'] },
    { name: 'a failed delete keeps the selection', answer: () => Promise.reject(new Error('offline')), selection: ['7'], calls: ['delete 7'] },
  ])('$name', async ({ answer, selection, calls: expected }) => {
    const { api, calls } = createApi();
    api.userHistoryDelete = (body) => {
      calls.push(`delete ${body.history_ids.join(',')}`);
      return answer();
    };
    state().setSelectedHistoryIds(['7']);
    await deleteAirportHistory(airportsPanelStore, ['7'], api);
    expect(state().selectedHistoryIds).toEqual(selection);
    expect(calls).toEqual(expected);
  });

  it('deletes nothing for an empty selection', async () => {
    const { api, calls } = createApi();
    await deleteAirportHistory(airportsPanelStore, [], api);
    expect(calls).toEqual([]);
  });

  it('keeps the previous history when loading fails', async () => {
    const { api } = createApi();
    await loadAirportHistory(airportsPanelStore, api);
    api.userHistory = () => Promise.reject(new Error('offline'));
    await loadAirportHistory(airportsPanelStore, api);
    expect(state().history.map((item) => item.historyId)).toEqual(['7']);
    expect(state().loadingHistory).toBe(false);
  });
});

describe('opening an airport', () => {
  it('loads runways and frequencies once, asks again for an empty list, and adds history every time', async () => {
    const { api, calls } = createApi();
    api.airportFrequencies = (icao) => {
      calls.push(`frequencies ${icao}`);
      return Promise.resolve(ok([]));
    };
    const zsam = createAirport('ZSAM', 1);
    await openAirport(airportsPanelStore, zsam, api);
    expect(state()).toMatchObject({ page: 'detail', selectedAirport: zsam, loadingDetail: false });
    expect(state().detailCache['ZSAM']).toMatchObject({ runways: [{ runway_identifier: 'RW05' }, {}], frequencies: [], sectionLoading: { runway: false, frequency: false } });
    await openAirport(airportsPanelStore, zsam, api);
    expect(calls).toEqual(['runways ZSAM', 'frequencies ZSAM', 'add 1', 'frequencies ZSAM', 'add 1']);
  });

  it('sends no detail request when both lists are cached, but still adds history', async () => {
    const { api, calls } = createApi();
    await openAirport(airportsPanelStore, createAirport('ZSAM', 1), api);
    calls.length = 0;
    await openAirport(airportsPanelStore, createAirport('ZSAM', 1), api);
    expect(calls).toEqual(['add 1']);
  });

  it('clears a failed section flag and ignores answers for an entry that is gone', async () => {
    let answerRunways: (value: unknown) => void = () => {};
    const { api } = createApi({
      airportRunways: () => new Promise((resolve) => (answerRunways = resolve)),
      airportFrequencies: () => Promise.reject(new Error('offline')),
    });
    const loading = openAirport(airportsPanelStore, createAirport('ZSAM', 1), api);
    await waitForState(() => expect(state().detailCache['ZSAM']?.sectionLoading).toMatchObject({ runway: true, frequency: false }));
    state().resetSearchPanel();
    answerRunways(ok([{ runway_identifier: 'RW05' }]));
    await loading;
    expect(state().detailCache).toEqual({});
    expect(state().loadingDetail).toBe(false);
  });
});

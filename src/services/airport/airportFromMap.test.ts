import { describe, expect, it, vi } from 'vitest';
import { airportsPanelStore } from '../../store/airportsPanelStore';
import type { AirportPanelApi } from './airportPanelData';
import { airportIdentOfFeature, openAirportFromMap, type AirportFromMapApi } from './airportFromMap';

const ok = (data: unknown) => ({ code: 200, message: 'ok', data });

/** The back-end knows ZSPD only; every call is logged. */
function createApi() {
  const calls: string[] = [];
  const empty = () => Promise.resolve(ok([]));
  const panel: AirportPanelApi = {
    searchText: empty,
    userHistory: empty,
    userHistoryAdd: (body) => {
      calls.push(`history ${body.item_id}`);
      return Promise.resolve(ok(null));
    },
    userHistoryDelete: empty,
    airportRunways: (icao) => {
      calls.push(`runways ${icao}`);
      return empty();
    },
    airportFrequencies: (icao) => {
      calls.push(`frequencies ${icao}`);
      return empty();
    },
  };
  const api: AirportFromMapApi = {
    airportByIcao: (icao) => {
      calls.push(`info ${icao}`);
      return Promise.resolve(icao === 'ZSPD' ? ok({ id: 42, airport_identifier: 'ZSPD', airport_name: 'Pudong' }) : { code: 404, message: 'no', data: null });
    },
    panel,
  };
  return { api, calls };
}

describe('opening an airport from its map symbol', () => {
  it.each<[string, unknown, string | null]>([
    ['the identifier', { ident: ' zspd ', icao: 'ZS' }, 'ZSPD'],
    ['the ICAO code without one', { ident: '', icao: 'zbaa' }, 'ZBAA'],
    ['nothing usable', { name: 'Somewhere', ident: 7 }, null],
    ['no properties', null, null],
  ])('reads %s', (_case, properties, ident) => {
    expect(airportIdentOfFeature(properties)).toBe(ident);
  });

  it('opens the detail view on the airport the back-end knows, with its details and a history entry', async () => {
    airportsPanelStore.getState().resetSearchPanel();
    const { api, calls } = createApi();
    const pageWhenFound: string[] = [];
    await openAirportFromMap('ZSPD', new AbortController().signal, () => pageWhenFound.push(airportsPanelStore.getState().page), api);
    expect(pageWhenFound).toEqual(['detail']);
    expect(airportsPanelStore.getState()).toMatchObject({ page: 'detail', selectedAirport: { airport_identifier: 'ZSPD' } });
    expect(calls).toEqual(expect.arrayContaining(['info ZSPD', 'runways ZSPD', 'frequencies ZSPD', 'history 42']));
  });

  it('rejects an airport the back-end does not know and leaves the panel as it was', async () => {
    airportsPanelStore.setState({ page: 'search', selectedAirport: null });
    const { api, calls } = createApi();
    const found = vi.fn();
    await expect(openAirportFromMap('XXXX', new AbortController().signal, found, api)).rejects.toThrow('XXXX');
    expect(found).not.toHaveBeenCalled();
    expect(airportsPanelStore.getState()).toMatchObject({ page: 'search', selectedAirport: null });
    expect(calls).toEqual(['info XXXX']);
  });
});

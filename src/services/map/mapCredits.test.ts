import { describe, expect, it } from 'vitest';
import type { DataSource } from '../../store/dataSourcesStore';
import { buildMapCredits, type MapCreditContext } from './mapCredits';
import { availableMapTools, mapToolStates } from './mapToolSources';

function createSource(id: DataSource['id'], overrides: Partial<DataSource> = {}): DataSource {
  return { id, name: `${id} source`, mode: 'imported', url: null, nameKey: null, edition: null, ...overrides };
}

const SOURCES: DataSource[] = [
  createSource('weather', { name: 'CrewDesk weather', mode: 'simulated' }),
  createSource('navdata', { name: 'X-Plane', edition: '2601', url: 'https://developer.x-plane.com/' }),
  createSource('basemap', { name: 'Natural Earth', url: 'javascript:alert(1)' }),
  createSource('radar', { name: 'Radar Co', mode: 'live' }),
  createSource('imagery', { name: 'Imagery Co' }),
];

function createContext(overrides: Partial<MapCreditContext> = {}): MapCreditContext {
  return {
    trafficShown: false,
    radarShown: false,
    imageryShown: false,
    airacCurrent: { expiry_date: '2026-02-19' },
    now: new Date('2026-02-01T00:00:00Z'),
    ...overrides,
  };
}

const summary = (context: MapCreditContext) =>
  buildMapCredits(SOURCES, context).map((entry) => [entry.id, entry.simulated, entry.expired].join(':'));

describe('map credits', () => {
  it('names the sources under the map in order, simulated weather marked', () => {
    expect(summary(createContext())).toEqual(['navdata:false:false', 'basemap:false:false', 'weather:true:false']);
  });

  it.each<[string, Partial<MapCreditContext>, string[]]>([
    ['radar shown', { radarShown: true }, ['radar']],
    ['imagery shown', { imageryShown: true }, ['imagery']],
    ['traffic shown but no traffic source', { trafficShown: true }, []],
  ])('adds a drawn source only while drawn: %s', (_case, overrides, added) => {
    const base = new Set(summary(createContext()).map((entry) => entry.split(':')[0]));
    const ids = summary(createContext(overrides)).map((entry) => entry.split(':')[0]!);
    expect(ids.filter((id) => !base.has(id))).toEqual(added);
  });

  it.each<[string, MapCreditContext['airacCurrent'], boolean]>([
    ['a current cycle', { expiry_date: '2026-02-19' }, false],
    ['an expired cycle', { expiry_date: '2026-01-22' }, true],
    ['an unknown cycle', null, false],
  ])('marks the navigation data for %s', (_case, airacCurrent, expired) => {
    const navdata = buildMapCredits(SOURCES, createContext({ airacCurrent })).find((entry) => entry.id === 'navdata');
    expect(navdata).toMatchObject({ edition: '2601', expired, url: 'https://developer.x-plane.com/' });
  });

  it('drops a link that is no web address', () => {
    expect(buildMapCredits(SOURCES, createContext()).find((entry) => entry.id === 'basemap')?.url).toBeNull();
  });
});

describe('tools and their sources', () => {
  it.each<[string, DataSource[], { traffic: boolean; radar: boolean }]>([
    ['none listed', [createSource('navdata')], { traffic: false, radar: false }],
    ['radar listed', [createSource('radar')], { traffic: false, radar: true }],
    ['both listed', [createSource('traffic', { mode: 'simulated' }), createSource('radar')], { traffic: true, radar: true }],
  ])('%s', (_case, sources, expected) => {
    expect(availableMapTools(sources)).toEqual(expected);
  });
});

describe('tools shown without their source', () => {
  it.each<[string, DataSource[], boolean, { traffic: boolean; radar: boolean }]>([
    ['no sources: both shown off though switched on', [], true, { traffic: false, radar: false }],
    ['with their sources: as switched', [createSource('traffic'), createSource('radar')], true, { traffic: true, radar: true }],
    ['with their sources, switched off', [createSource('traffic'), createSource('radar')], false, { traffic: false, radar: false }],
  ])('%s', (_case, sources, switchedOn, shown) => {
    const states = mapToolStates(sources, { trafficEnabled: switchedOn, radarEnabled: switchedOn });
    expect({ traffic: states.traffic.on, radar: states.radar.on }).toEqual(shown);
  });
});

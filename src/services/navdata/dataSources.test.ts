import { describe, expect, it } from 'vitest';
import { readDataSources } from './dataSources';

describe('readDataSources', () => {
  it('keeps the known kinds with a name, and names the back-end\'s own weather by a locale key', () => {
    const sources = readDataSources({
      sources: [
        { id: 'navdata', name: ' FlightGear ', mode: 'imported', url: 'https://www.flightgear.org/', edition: '1310' },
        { id: 'weather', name: 'Simulated weather', mode: 'simulated', url: null, edition: null },
        { id: 'weather', name: 'aviationweather.gov', mode: 'live', url: 'https://aviationweather.gov/api' },
        { id: 'weather', name: 'Imported reports', mode: 'odd' },
        { id: 'satellites', name: 'Unknown kind' },
        { id: 'basemap', name: '  ' },
        'not a record',
      ],
    });
    expect(sources.map(({ id, name, nameKey, mode, edition }) => [id, name, nameKey, mode, edition])).toEqual([
      ['navdata', 'FlightGear', null, 'imported', '1310'],
      ['weather', 'Simulated weather', 'common.dataSources.simulatedWeather', 'simulated', null],
      ['weather', 'aviationweather.gov', null, 'live', null],
      ['weather', 'Imported reports', 'common.dataSources.importedWeather', 'imported', null],
    ]);
    expect(readDataSources(null)).toEqual([]);
  });
});

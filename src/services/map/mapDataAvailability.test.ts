import { describe, expect, it } from 'vitest';
import { unavailableGroupsOfStyle } from './mapDataAvailability';

const IMAGERY = 'https://imagery.example/{z}/{x}/{y}.jpg';

describe('groups without data, from the served style', () => {
  it.each<[string, unknown, string, Record<string, string>]>([
    ['no metadata, imagery configured', undefined, IMAGERY, {}],
    ['an empty list', { 'crewdesk:unavailable': {} }, IMAGERY, {}],
    [
      'listed groups with their reasons',
      { 'crewdesk:unavailable': { airspace_restrictive: 'no-data', base_roads: 'not-configured' } },
      IMAGERY,
      { airspace_restrictive: 'no-data', base_roads: 'not-configured' },
    ],
    [
      'unknown groups and reasons left out',
      { 'crewdesk:unavailable': { airspace_martian: 'no-data', grid_mora: 'maybe', amm: 'no-data' } },
      IMAGERY,
      { amm: 'no-data' },
    ],
    ['a list that is no object', { 'crewdesk:unavailable': ['grid_mora'] }, IMAGERY, {}],
    ['no imagery service in this build', undefined, '', { satellite_imagery: 'not-configured' }],
    [
      'the style says why first',
      { 'crewdesk:unavailable': { satellite_imagery: 'no-data' } },
      '  ',
      { satellite_imagery: 'no-data' },
    ],
  ])('%s', (_case, metadata, imageryUrl, expected) => {
    expect(unavailableGroupsOfStyle({ metadata }, imageryUrl)).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import type { AirportRecord } from '../../types/airport';
import { classifyAirportMatch, sortAirportsForQuery } from './airportSearchSort';

function createAirport(fields: Partial<AirportRecord>): AirportRecord {
  return { id: fields.airport_identifier ?? 'x', airport_name: '', ...fields };
}

describe('classifyAirportMatch', () => {
  it.each([
    { q: 'ZSPD', airport: { airport_identifier: 'ZSPD' }, tier: 'exact-ident', subRank: 0 },
    { q: 'ZSPD', airport: { airport_identifier: 'XXXX', icao_code: ' zspd ' }, tier: 'exact-ident', subRank: 0 },
    { q: 'ZSP', airport: { airport_identifier: 'ZSPD' }, tier: 'prefix-ident', subRank: 4 },
    { q: 'SPD', airport: { airport_identifier: 'ZSPD' }, tier: 'substring-ident', subRank: 1 },
    { q: 'PVG', airport: { airport_identifier: 'ZSPD', iata_ata_designator: 'PVG' }, tier: 'exact-ident', subRank: 1 },
    { q: 'PVG', airport: { airport_identifier: 'ZSPD', airport_identifier_3letter: 'pvg' }, tier: 'exact-ident', subRank: 1 },
    { q: 'PV', airport: { airport_identifier: 'ZSPD', iata_ata_designator: 'PVG' }, tier: 'iata', subRank: 1 },
    { q: 'VG', airport: { airport_identifier: 'ZSPD', airport_identifier_3letter: 'PVG' }, tier: 'iata', subRank: 3 },
    { q: 'PUDONG', airport: { airport_identifier: 'ZSPD', airport_name: 'Shanghai Pudong' }, tier: 'name', subRank: 9 },
    { q: 'SAN FRAN', airport: { airport_identifier: 'KSFO', airport_name: 'Intl', city: 'San Francisco' }, tier: 'city', subRank: 0 },
    { q: 'FRAN', airport: { airport_identifier: 'KSFO', airport_name: 'San Francisco Intl', city: 'San Francisco' }, tier: 'name', subRank: 4 },
    { q: '厦门', airport: { airport_identifier: 'ZSAM', airport_name: 'Gaoqi', keywords: '厦门高崎国际机场' }, tier: 'keywords', subRank: 0 },
    { q: '高崎', airport: { airport_identifier: 'ZSAM', keywords: ['Amoy', '厦门高崎国际机场'] }, tier: 'keywords', subRank: 2 },
    { q: 'NOWHERE', airport: { airport_identifier: 'ZSPD', airport_name: 'Pudong', city: 'Shanghai', country: 'NOWHERE' }, tier: 'other', subRank: 0 },
    { q: '', airport: { airport_identifier: 'ZSPD' }, tier: 'other', subRank: 0 },
  ])('$q against $airport.airport_identifier is $tier/$subRank', ({ q, airport, tier, subRank }) => {
    expect(classifyAirportMatch(createAirport(airport), q)).toMatchObject({ tier, subRank });
  });
});

describe('sortAirportsForQuery', () => {
  const order = (airports: AirportRecord[], query: string) => sortAirportsForQuery(airports, query).map((a) => a.airport_identifier);

  it.each([
    {
      query: 'sfo',
      airports: [
        createAirport({ airport_identifier: 'SFO2', airport_name: 'Heliport' }),
        createAirport({ airport_identifier: 'SFO1', airport_name: 'Heliport' }),
        createAirport({ airport_identifier: 'KSFO', iata_ata_designator: 'SFO', city: 'San Francisco' }),
      ],
      expected: ['KSFO', 'SFO1', 'SFO2'],
    },
    {
      query: 'PVG',
      airports: [
        createAirport({ airport_identifier: 'KPVG' }),
        createAirport({ airport_identifier: 'PVGX' }),
        createAirport({ airport_identifier: 'ZSPD', iata_ata_designator: 'PVG' }),
        createAirport({ airport_identifier: 'PVG' }),
      ],
      expected: ['PVG', 'ZSPD', 'PVGX', 'KPVG'],
    },
    {
      query: 'xiamen',
      airports: [
        createAirport({ airport_identifier: 'ZSQZ', keywords: ['Xiamen region'] }),
        createAirport({ airport_identifier: 'ZSJJ', city: 'Xiamen' }),
        createAirport({ airport_identifier: 'ZSAM', airport_name: 'Xiamen Gaoqi', city: 'Xiamen' }),
      ],
      expected: ['ZSAM', 'ZSJJ', 'ZSQZ'],
    },
  ])('ranks "$query": exact codes, then identifiers, names, cities, keywords', ({ query, airports, expected }) => {
    expect(order(airports, query)).toEqual(expected);
  });

  it('orders prefix matches by length, then by ICAO code, before substring matches', () => {
    const airports = [
      createAirport({ airport_identifier: 'AZSP' }),
      createAirport({ airport_identifier: 'ZSPX' }),
      createAirport({ airport_identifier: 'ZSPD' }),
      createAirport({ airport_identifier: 'ZSPDA' }),
    ];
    expect(order(airports, 'ZSP')).toEqual(['ZSPD', 'ZSPX', 'ZSPDA', 'AZSP']);
  });

  it('keeps every result, unmatched ones last', () => {
    const airports = [createAirport({ airport_identifier: 'EGLL', airport_name: 'Heathrow' }), createAirport({ airport_identifier: 'ZSSS' })];
    expect(order(airports, 'ZSS')).toEqual(['ZSSS', 'EGLL']);
  });
});

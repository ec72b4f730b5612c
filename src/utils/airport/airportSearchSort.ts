import type { AirportRecord } from '../../types/airport';

/** How well an airport matches the query; lower ranks come first. */
export type AirportMatchTier = 'exact-ident' | 'prefix-ident' | 'substring-ident' | 'iata' | 'name' | 'city' | 'keywords' | 'other';

const TIER_RANK: Readonly<Record<AirportMatchTier, number>> = {
  'exact-ident': 0,
  'prefix-ident': 1,
  'substring-ident': 2,
  iata: 3,
  name: 4,
  city: 5,
  keywords: 6,
  other: 7,
};

/** An airport's place in the ranking. */
export interface AirportMatch {
  tier: AirportMatchTier;
  rank: number;
  subRank: number;
}

const normalise = (value: unknown): string => (typeof value === 'string' ? value.trim().toUpperCase() : '');

function distinctCodes(values: readonly unknown[]): string[] {
  return [...new Set(values.map(normalise).filter((value) => value !== ''))];
}

function match(tier: AirportMatchTier, subRank: number): AirportMatch {
  return { tier, rank: TIER_RANK[tier], subRank };
}

/** The keywords of an airport, whether the back-end sends a list or one text. */
function keywordsOf(airport: AirportRecord): string[] {
  const { keywords } = airport;
  if (typeof keywords === 'string') return [normalise(keywords)];
  return Array.isArray(keywords) ? keywords.map(normalise) : [];
}

/** The tier and sub-rank of `airport` for the normalised query `q`. */
export function classifyAirportMatch(airport: AirportRecord, q: string): AirportMatch {
  if (q === '') return match('other', 0);
  const identifiers = distinctCodes([airport.airport_identifier, airport.icao_code]);
  const secondary = distinctCodes([airport.iata_ata_designator, airport.airport_identifier_3letter]);

  if (identifiers.includes(q)) return match('exact-ident', 0);
  // A pilot typing "SFO" means San Francisco: an exact IATA or three-letter code stands with the
  // exact identifiers, just behind an exact ICAO code, and ahead of the heliports SFO1, SFO2.
  if (secondary.includes(q)) return match('exact-ident', 1);
  const prefixed = identifiers.filter((id) => id.startsWith(q));
  if (prefixed.length > 0) return match('prefix-ident', Math.min(...prefixed.map((id) => id.length)));
  const positions = identifiers.map((id) => id.indexOf(q)).filter((position) => position >= 0);
  if (positions.length > 0) return match('substring-ident', Math.min(...positions));

  if (secondary.some((code) => code.startsWith(q))) return match('iata', 1);
  const containing = secondary.find((code) => code.includes(q));
  if (containing !== undefined) return match('iata', 2 + containing.indexOf(q));

  const namePosition = normalise(airport.airport_name).indexOf(q);
  if (namePosition >= 0) return match('name', namePosition);
  const cityPosition = normalise(airport.city).indexOf(q);
  if (cityPosition >= 0) return match('city', cityPosition);
  const keywordPositions = keywordsOf(airport)
    .map((keyword) => keyword.indexOf(q))
    .filter((position) => position >= 0);
  if (keywordPositions.length > 0) return match('keywords', Math.min(...keywordPositions));
  return match('other', 0);
}

function tieBreakKey(airport: AirportRecord): string {
  return normalise(airport.airport_identifier) || distinctCodes([airport.icao_code])[0] || '';
}

/** The service's page of airports ordered for `query`: tier, then sub-rank, then ICAO code. Nothing is dropped. */
export function sortAirportsForQuery<T extends AirportRecord>(airports: readonly T[], query: string): T[] {
  const q = normalise(query);
  return airports
    .map((airport) => ({ airport, match: classifyAirportMatch(airport, q), key: tieBreakKey(airport) }))
    .sort((a, b) => a.match.rank - b.match.rank || a.match.subRank - b.match.subRank || a.key.localeCompare(b.key))
    .map((entry) => entry.airport);
}

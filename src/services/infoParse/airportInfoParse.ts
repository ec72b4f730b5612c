import type { AirportRecord } from '../../types/airport';
import { countryDisplayName } from '../../utils/airport/countryName';

const NONE = '--';

/** One labelled value of the Info tab. */
export interface AirportInfoEntry {
  key: string;
  /** Text key of the label. */
  labelKey: string;
  value: string;
}

/** The Info tab's group ids. */
export type AirportInfoGroupId = 'basic' | 'location' | 'operations';

/** A collapsible group of the Info tab. */
export interface AirportInfoGroup {
  id: AirportInfoGroupId;
  titleKey: string;
  entries: AirportInfoEntry[];
}

/**
 * A coordinate in degrees, minutes and seconds, e.g. 33°56'24" S. Seconds round to the
 * nearest whole second, carrying into minutes and degrees; "--" for a missing value.
 */
export function formatDms(value: unknown, axis: 'lat' | 'lon'): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return NONE;
  const totalSeconds = Math.round(Math.abs(value) * 3600);
  const degrees = Math.floor(totalSeconds / 3600);
  const minutes = Math.floor((totalSeconds % 3600) / 60);
  const seconds = totalSeconds % 60;
  const hemisphere = axis === 'lat' ? (value < 0 ? 'S' : 'N') : value < 0 ? 'W' : 'E';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${degrees}°${pad(minutes)}'${pad(seconds)}" ${hemisphere}`;
}

const text = (value: unknown): string => (typeof value === 'string' && value.trim() !== '' ? value.trim() : NONE);

/** A figure with its unit; "--" when missing or zero. */
const figure = (value: unknown, unit: string): string =>
  typeof value === 'number' && Number.isFinite(value) && value !== 0 ? `${value} ${unit}` : NONE;

const entry = (key: string, value: string): AirportInfoEntry => ({ key, labelKey: `airports.info.fields.${key}`, value });

/** The three groups of the Info tab for `airport`; `language` names the country. */
export function airportInfoGroups(airport: AirportRecord, language = 'en-US'): AirportInfoGroup[] {
  const country = text(airport.country);
  const elevation = typeof airport.elevation === 'number' && Number.isFinite(airport.elevation) ? String(airport.elevation) : NONE;
  return [
    {
      id: 'basic',
      titleKey: 'airports.info.groups.basic',
      entries: [
        entry('icao', text(airport.airport_identifier)),
        entry('airportName', text(airport.airport_name)),
        entry('iata', text(airport.iata_ata_designator)),
        entry('city', text(airport.city)),
        entry('country', country === NONE ? NONE : countryDisplayName(country, language)),
      ],
    },
    {
      id: 'location',
      titleKey: 'airports.info.groups.location',
      entries: [
        entry('refLatitude', formatDms(airport.airport_ref_latitude, 'lat')),
        entry('refLongitude', formatDms(airport.airport_ref_longitude, 'lon')),
        entry('elevation', `${elevation} ft`),
      ],
    },
    {
      id: 'operations',
      titleKey: 'airports.info.groups.operations',
      entries: [
        entry('transitionAltitude', figure(airport.transition_altitude, 'ft')),
        entry('transitionLevel', figure(airport.transition_level, 'ft')),
        entry('speedLimit', figure(airport.speed_limit, 'kt')),
        entry('speedLimitAltitude', figure(airport.speed_limit_altitude, 'ft')),
      ],
    },
  ];
}

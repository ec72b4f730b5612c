/**
 * Runway wind: each runway end's components of the observed wind, the preferred runways, the
 * component ratings and the pairing of ends into physical runways. The generated summary
 * (`runwayAnalysis`) builds on these; both read the wind through `weatherReportReading`.
 */
import { STRONG_HEADWIND_KT, TAILWIND_DANGER_KT, WIND_THRESHOLDS } from '../../../configs/operations/windThresholds';
import { windDirection, windSpeed } from '../weatherReportReading';
import type { RunwayRecord } from '../../../types/airport';
import type { AirportWeather } from '../../../types/weather';
import { normaliseBearing } from '../../../utils/geo/compassDirection';

/** Side a crosswind comes from, seen along the runway direction. */
export type CrosswindSide = 'left' | 'right';

/** The wind components of one runway end. */
export interface RunwayWindComponents {
  /** Positive headwind, negative tailwind, knots. */
  alongWindKt: number;
  /** Absolute crosswind, knots. */
  crosswindKt: number;
  crosswindFrom: CrosswindSide;
}

/** Components by runway identifier. */
export type RunwayWindComponentMap = Record<string, RunwayWindComponents>;

/** Tone of a component rating. */
export type WindTone = 'danger' | 'warning' | 'info';

/** A physical runway: its ends in service order. */
export interface RunwayGroup {
  key: string;
  title: string;
  items: RunwayRecord[];
}

/** Below this speed (knots, as reported) the wind is calm. */
const CALM_BELOW_KT = 0.5;

type WeatherInput = Pick<AirportWeather, 'metar'> | null | undefined;

/** The observed wind as direction and speed (speed raised to 0 when negative); null without both. */
export function observedWind(weather: WeatherInput): { direction: number; speed: number } | null {
  const direction = windDirection(weather?.metar);
  const speed = windSpeed(weather?.metar);
  if (direction === null || speed === null) return null;
  return { direction, speed: Math.max(0, speed) };
}

/** True when the observation gives both a wind direction and a speed. */
export function hasWind(weather: WeatherInput): boolean {
  return observedWind(weather) !== null;
}

/** True when the observation reports calm wind (a speed that rounds to 0 kt). */
export function isCalmWind(weather: WeatherInput): boolean {
  const speed = windSpeed(weather?.metar);
  return speed !== null && Math.max(0, speed) < CALM_BELOW_KT;
}

/** A runway end's bearing: true when known, else magnetic; null when neither is a number. */
export function runwayBearing(runway: RunwayRecord): number | null {
  if (typeof runway.runway_true_bearing === 'number' && Number.isFinite(runway.runway_true_bearing)) return runway.runway_true_bearing;
  if (typeof runway.runway_magnetic_bearing === 'number' && Number.isFinite(runway.runway_magnetic_bearing)) return runway.runway_magnetic_bearing;
  return null;
}

/** Absolute difference of two bearings, folded to at most 180°. */
export function bearingDifference(a: number, b: number): number {
  const difference = normaliseBearing(a - b);
  return difference > 180 ? 360 - difference : difference;
}

/** The components of `speed` knots from `direction` on a runway of bearing `bearing`. */
export function componentsFor(direction: number, speed: number, bearing: number): RunwayWindComponents {
  let angle = normaliseBearing(direction - bearing);
  if (angle > 180) angle -= 360;
  const radians = (angle * Math.PI) / 180;
  const cross = speed * Math.sin(radians);
  return { alongWindKt: speed * Math.cos(radians), crosswindKt: Math.abs(cross), crosswindFrom: cross >= 0 ? 'right' : 'left' };
}

/** Every runway end's components keyed by identifier; empty without wind. */
export function windComponents(runways: readonly RunwayRecord[], weather: WeatherInput): RunwayWindComponentMap {
  const wind = observedWind(weather);
  const result: RunwayWindComponentMap = {};
  if (!wind) return result;
  for (const runway of runways) {
    const bearing = runwayBearing(runway);
    if (bearing === null || typeof runway.runway_identifier !== 'string' || runway.runway_identifier === '') continue;
    result[runway.runway_identifier] = componentsFor(wind.direction, wind.speed, bearing);
  }
  return result;
}

const betterThan = (a: RunwayWindComponents, b: RunwayWindComponents) =>
  a.alongWindKt > b.alongWindKt || (a.alongWindKt === b.alongWindKt && a.crosswindKt < b.crosswindKt);

/**
 * The runways to use, best first: the end with the most headwind (least crosswind among equals,
 * earliest among exact ties) and the ends parallel to it within `toleranceDeg`. Calm wind gives
 * every end zero components, so the first runway in service order leads with its parallels: a
 * choice the runway tab and later users can work with. Empty without runways, or with a variable
 * or missing wind.
 */
export function preferredRunways(
  runways: readonly RunwayRecord[],
  weather: WeatherInput,
  toleranceDeg = WIND_THRESHOLDS.parallelRecommendBearingDeg,
): string[] {
  if (runways.length === 0 || !hasWind(weather)) return [];
  const components = windComponents(runways, weather);
  const componentsOf = (runway: RunwayRecord) => (runway.runway_identifier ? components[runway.runway_identifier] : undefined);

  let best: { runway: RunwayRecord; components: RunwayWindComponents; bearing: number } | null = null;
  for (const runway of runways) {
    const own = componentsOf(runway);
    const bearing = runwayBearing(runway);
    if (!own || bearing === null) continue;
    if (!best || betterThan(own, best.components)) best = { runway, components: own, bearing };
  }
  if (!best) return [];
  const bestBearing = best.bearing;

  const parallel = runways.filter((runway) => {
    const bearing = runwayBearing(runway);
    return runway === best.runway || (bearing !== null && bearingDifference(bearing, bestBearing) <= toleranceDeg);
  });
  return parallel
    .map((runway, index) => ({ runway, index, own: componentsOf(runway) }))
    .sort((a, b) => {
      if (!a.own || !b.own) return a.index - b.index;
      return b.own.alongWindKt - a.own.alongWindKt || a.own.crosswindKt - b.own.crosswindKt || a.index - b.index;
    })
    .map((entry) => entry.runway.runway_identifier ?? '')
    .filter((id, index, ids) => id !== '' && ids.indexOf(id) === index);
}

/** The best runway to use, or null. */
export function preferredRunway(runways: readonly RunwayRecord[], weather: WeatherInput): string | null {
  return preferredRunways(runways, weather)[0] ?? null;
}

/** Rating of an along-wind component: tailwind of 5 kt or more danger, any tailwind or a strong headwind warning. */
export function headwindTone(alongWindKt: number): WindTone {
  if (alongWindKt < 0) return -alongWindKt >= TAILWIND_DANGER_KT ? 'danger' : 'warning';
  return alongWindKt >= STRONG_HEADWIND_KT ? 'warning' : 'info';
}

/** Rating of a crosswind: 15 kt or more danger, 8 kt or more warning. */
export function crosswindTone(crosswindKt: number): WindTone {
  if (crosswindKt >= WIND_THRESHOLDS.danger) return 'danger';
  return crosswindKt >= WIND_THRESHOLDS.caution ? 'warning' : 'info';
}

const stripRw = (id: string) => id.trim().toUpperCase().replace(/^RW/, '');

/** True when both identifiers name the same runway end (05L and RW05L do). */
export function sameRunway(a: string | null | undefined, b: string | null | undefined): boolean {
  if (!a?.trim() || !b?.trim()) return false;
  return stripRw(a) === stripRw(b);
}

/** The stored identifier among `runways` that `id` names, or null. */
export function findRunway(runways: readonly RunwayRecord[], id: string | null | undefined): string | null {
  const wanted = id?.trim().toUpperCase() ?? '';
  if (wanted === '') return null;
  const ids = runways.map((runway) => runway.runway_identifier).filter((value): value is string => typeof value === 'string');
  return ids.find((stored) => stored.toUpperCase() === wanted) ?? ids.find((stored) => stripRw(stored) === stripRw(wanted)) ?? null;
}

const RUNWAY_NAME = /^(\d{1,2})([LRC]?)$/;
const RECIPROCAL_SUFFIX: Readonly<Record<string, string>> = { L: 'R', R: 'L', C: 'C', '': '' };

/** The physical-runway key of a runway end, e.g. "RW02L / RW20R"; "single-…" when it cannot be paired. */
export function runwayGroupKey(identifier: string): string {
  const normalised = identifier.trim().toUpperCase();
  const match = RUNWAY_NAME.exec(normalised.replace(/^RWY?/, ''));
  const number = match ? Number(match[1]) : NaN;
  if (!match || number < 1 || number > 36) return `single-${identifier}`;
  const suffix = match[2] ?? '';
  const reciprocal = number > 18 ? number - 18 : number + 18;
  const names = [`RW${String(number).padStart(2, '0')}${suffix}`, `RW${String(reciprocal).padStart(2, '0')}${RECIPROCAL_SUFFIX[suffix] ?? ''}`];
  return names.sort().join(' / ');
}

/** Runway ends paired into physical runways, groups in first-seen order, ends in service order. */
export function runwayGroups(runways: readonly RunwayRecord[]): RunwayGroup[] {
  const groups = new Map<string, RunwayGroup>();
  for (const runway of runways) {
    const key = runwayGroupKey(typeof runway.runway_identifier === 'string' ? runway.runway_identifier : '');
    const group = groups.get(key) ?? { key, title: key, items: [] };
    group.items.push(runway);
    groups.set(key, group);
  }
  return [...groups.values()];
}

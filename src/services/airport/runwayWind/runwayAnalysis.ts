import { WIND_THRESHOLDS, type WindThresholds } from '../../../configs/operations/windThresholds';
import { i18n, type TFunction } from '../../../i18n';
import { isAppLocale, type AppLocale } from '../../../i18n/localeTypes';
import type { RunwayRecord } from '../../../types/airport';
import type { AirportWeather } from '../../../types/weather';
import { isCalmWind, type RunwayWindComponentMap, type RunwayWindComponents } from './runwayWind';
import { compassAxis, compassPoint, normaliseBearing } from '../../../utils/geo/compassDirection';
import { windDirection, windSpeed } from '../weatherReportReading';

/** The plain-language runway and wind summary. */
export interface GeneratedRunwaySummary {
  runwaySummary: string;
  /** Null when there is no observation. */
  windSummary: string | null;
  recommendation: string | null;
}

interface Punctuation {
  list: string;
  conditions: string;
  caution: string;
  end: string;
  /** Between sentences. */
  gap: string;
}

const ENGLISH: Punctuation = { list: ', ', conditions: ', ', caution: '; ', end: '.', gap: ' ' };
const EAST_ASIAN: Punctuation = { list: '、', conditions: '，', caution: '；', end: '。', gap: '' };

/** Equal gaps within this many degrees count as a tie. */
const GAP_EPSILON_DEG = 1e-9;

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const oneDecimal = (value: number) => (Math.round(value * 10) / 10).toFixed(1);
const plain = (value: number) => String(Math.round(value * 10) / 10);
const identifier = (runway: RunwayRecord) => (typeof runway.runway_identifier === 'string' ? runway.runway_identifier : '');

function summaryLanguage(language?: string): AppLocale {
  if (isAppLocale(language)) return language;
  return isAppLocale(i18n.language) ? i18n.language : 'zh-CN';
}

/**
 * The bearings' extent around the circle: it starts after the largest gap between neighbours.
 * Equal gaps are decided by the smaller start bearing, so the text never depends on input order.
 */
export function magneticRangeText(bearings: readonly number[]): string {
  const sorted = bearings.filter(finite).map(normaliseBearing).sort((a, b) => a - b);
  if (sorted.length === 0) return '0°';
  let bestGap = -1;
  let bestStart = 0;
  sorted.forEach((bearing, index) => {
    const next = index + 1 < sorted.length ? (sorted[index + 1] ?? bearing) : (sorted[0] ?? bearing) + 360;
    const gap = next - bearing;
    const start = normaliseBearing(next);
    if (gap > bestGap + GAP_EPSILON_DEG || (Math.abs(gap - bestGap) <= GAP_EPSILON_DEG && start < bestStart)) {
      bestGap = gap;
      bestStart = start;
    }
  });
  const span = 360 - bestGap;
  if (span < 1) return `${Math.round(bestStart)}°`;
  return `${Math.round(bestStart)}°–${Math.round(normaliseBearing(bestStart + span))}°`;
}

/** The longest and shortest ends by length; equal lengths go to the smaller identifier. */
function lengthExtremes(runways: readonly RunwayRecord[]): { longest: RunwayRecord; shortest: RunwayRecord } | null {
  const measured = runways.filter((runway) => finite(runway.runway_length));
  if (measured.length === 0) return null;
  const byLength = [...measured].sort(
    (a, b) => (a.runway_length as number) - (b.runway_length as number) || (identifier(a) < identifier(b) ? -1 : identifier(a) > identifier(b) ? 1 : 0),
  );
  const shortest = byLength[0] as RunwayRecord;
  const longestLength = byLength[byLength.length - 1]?.runway_length as number;
  const longest = byLength.find((runway) => runway.runway_length === longestLength) as RunwayRecord;
  return { longest, shortest };
}

function runwayPart(runways: readonly RunwayRecord[], t: TFunction, language: AppLocale, p: Punctuation): string {
  const axisCounts = new Map<string, number>();
  for (const runway of runways) {
    if (!finite(runway.runway_magnetic_bearing)) continue;
    const axis = compassAxis(runway.runway_magnetic_bearing, language);
    axisCounts.set(axis, (axisCounts.get(axis) ?? 0) + 1);
  }
  const axes = [...axisCounts.entries()].sort((a, b) => b[1] - a[1]).map(([axis]) => axis);
  const parallel = runways.filter((runway) => /[LCR]$/i.test(identifier(runway).trim())).length > 1;

  let text = t('airports.generatedRunway.summaryBase', {
    physicalCount: Math.ceil(runways.length / 2),
    totalEntries: runways.length,
    primaryOrient: axes[0] ?? t('airports.generatedRunway.unknown'),
  });
  if (axes.length > 1) text += t('airports.generatedRunway.otherDirections', { directions: axes.slice(1).join(p.list) });
  if (parallel) text += t('airports.generatedRunway.parallelLayout');
  else if (axes.length >= 2) text += t('airports.generatedRunway.crossLayout');
  text += t('airports.generatedRunway.magneticRange', { range: magneticRangeText(runways.map((runway) => runway.runway_magnetic_bearing as number)) });

  const extremes = lengthExtremes(runways);
  if (extremes) {
    const shortestFt = Math.round(extremes.shortest.runway_length as number);
    const longestFt = Math.round(extremes.longest.runway_length as number);
    if (identifier(extremes.longest) !== identifier(extremes.shortest)) {
      text += t('airports.generatedRunway.lengthDetails', {
        range: shortestFt === longestFt ? `${shortestFt} ft` : `${shortestFt}–${longestFt} ft`,
        longestId: identifier(extremes.longest),
        longestLength: longestFt,
        shortestId: identifier(extremes.shortest),
        shortestLength: shortestFt,
      });
    } else {
      text += t('airports.generatedRunway.fullLength', { length: longestFt });
    }
  }
  return text + p.end;
}

function windPart(
  runways: readonly RunwayRecord[],
  weather: Pick<AirportWeather, 'metar'>,
  components: RunwayWindComponentMap,
  thresholds: WindThresholds,
  t: TFunction,
  language: AppLocale,
  p: Punctuation,
): Pick<GeneratedRunwaySummary, 'windSummary' | 'recommendation'> {
  const direction = windDirection(weather.metar);
  const rawSpeed = windSpeed(weather.metar);
  const speed = rawSpeed === null ? null : Math.max(0, rawSpeed);
  const key = (name: string) => `airports.generatedRunway.${name}`;

  if (isCalmWind(weather)) return { windSummary: t(key('calmWind')), recommendation: t(key('calmRecommendation')) };
  if (direction === null) {
    if (speed === null) return { windSummary: t(key('noValidWind')), recommendation: null };
    return { windSummary: t(key('variableWind'), { windSpeed: plain(speed) }), recommendation: t(key('variableRecommendation')) };
  }
  const cardinal = compassPoint(direction, language);
  if (speed === null) return { windSummary: t(key('directionNoSpeed'), { windDir: Math.round(direction), cardinal }), recommendation: null };

  const sentences = [t(key('currentWind'), { windDir: Math.round(direction), cardinal, windSpeed: plain(speed) })];
  const ranked = runways
    .map((runway) => ({ id: identifier(runway), own: components[identifier(runway)] }))
    .filter((entry): entry is { id: string; own: RunwayWindComponents } => entry.own !== undefined)
    .map((entry, index) => ({ ...entry, index }))
    .sort((a, b) => b.own.alongWindKt - a.own.alongWindKt || a.index - b.index);
  const first = ranked[0];
  if (!first) return { windSummary: sentences.join(p.gap), recommendation: null };

  const conditions = ranked.slice(0, 4).map(({ id, own }) => {
    if (own.alongWindKt < 0) return t(key('tailwind'), { id, value: oneDecimal(-own.alongWindKt) });
    return t(key(own.alongWindKt >= 5 ? 'headwind' : 'weakHeadwind'), { id, value: oneDecimal(own.alongWindKt) });
  });
  sentences.push(t(key('runwayConditions'), { conditions: conditions.join(p.conditions) }).trim());
  const crosswinds = ranked.filter(({ own }) => own.crosswindKt >= thresholds.caution);
  if (crosswinds.length > 0) {
    const items = crosswinds.map(
      ({ id, own }) =>
        `${id} ${t(key(own.crosswindFrom))} ${oneDecimal(own.crosswindKt)} kt${own.crosswindKt >= thresholds.danger ? t(key('exceeded')) : ''}`,
    );
    sentences.push(`${t(key('crosswindAttention'))}${items.join(p.conditions)}${p.end}`);
  }

  const along = first.own.alongWindKt;
  let recommendation =
    along >= 0
      ? t(key('prefer'), { id: first.id }) + t(key(along >= 5 ? 'preferHeadwindOpen' : 'preferWeakOpen'), { value: oneDecimal(along) })
      : t(key('allTailwind'), { id: first.id }) + t(key('allTailwindOpen'), { value: oneDecimal(-along) });
  const cross = first.own.crosswindKt;
  const close = cross < thresholds.caution ? 'crosswindControlledClose' : cross < thresholds.danger ? 'crosswindCautionClose' : 'crosswindDangerClose';
  recommendation += t(key(close), { value: oneDecimal(cross) }) + p.end;

  const cautions = ranked.slice(1).flatMap(({ id, own }) => {
    const items: string[] = [];
    if (-own.alongWindKt > thresholds.tailwindAvoid) items.push(t(key('avoidTailwind'), { id, value: oneDecimal(-own.alongWindKt) }));
    if (own.crosswindKt >= thresholds.danger) items.push(t(key('crosswindExceeds'), { id, value: oneDecimal(own.crosswindKt) }));
    return items;
  });
  if (cautions.length > 0) recommendation += t(key('extraCaution'), { items: cautions.join(p.caution) });
  return { windSummary: sentences.join(p.gap), recommendation };
}

/**
 * The generated runway and wind summary in `language` (else the interface language when it is
 * one of ours, else zh-CN). Calm wind is said as calm, with no runway favoured.
 */
export function generatedRunwaySummary(
  runways: readonly RunwayRecord[],
  weather: Pick<AirportWeather, 'metar'> | null | undefined,
  components: RunwayWindComponentMap,
  thresholds: WindThresholds = WIND_THRESHOLDS,
  language?: string,
): GeneratedRunwaySummary {
  const resolved = summaryLanguage(language);
  const t = i18n.getFixedT(resolved);
  const p = resolved === 'en-US' ? ENGLISH : EAST_ASIAN;
  const runwaySummary = runwayPart(runways, t, resolved, p);
  if (!weather?.metar) return { runwaySummary, windSummary: null, recommendation: null };
  return { runwaySummary, ...windPart(runways, weather, components, thresholds, t, resolved, p) };
}

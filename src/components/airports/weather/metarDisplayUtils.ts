import type { MetarRecord, TafPeriod, TafRecord } from '../../../types/weather';

/** Tone of badges, tags and banners. */
export type DisplayTone = 'success' | 'info' | 'warning' | 'danger' | 'neutral';

/** The four flight categories the service decides. */
export type FlightCategory = 'VFR' | 'MVFR' | 'IFR' | 'LIFR';

const NONE = '—';
/** Epoch values above this are milliseconds. */
const MILLISECOND_EPOCH_THRESHOLD = 100_000_000_000;

/** Epoch seconds or milliseconds as milliseconds; null when not a finite number. */
export function epochMilliseconds(value: unknown): number | null {
  if (typeof value !== 'number' || !Number.isFinite(value)) return null;
  return value > MILLISECOND_EPOCH_THRESHOLD ? value : value * 1000;
}

/** A report time as "2024-05-01 12:30 UTC"; "—" when missing or invalid. */
export function reportTimeText(epoch: unknown): string {
  const ms = epochMilliseconds(epoch);
  if (ms === null) return NONE;
  const date = new Date(ms);
  if (Number.isNaN(date.getTime())) return NONE;
  return `${date.toISOString().replace('T', ' ').slice(0, 16)} UTC`;
}

/** The category upper-cased when it is one of the four, else null. */
export function flightCategory(value: unknown): FlightCategory | null {
  const category = typeof value === 'string' ? value.trim().toUpperCase() : '';
  return category === 'VFR' || category === 'MVFR' || category === 'IFR' || category === 'LIFR' ? category : null;
}

const CATEGORY_TONE: Readonly<Record<FlightCategory, DisplayTone>> = { VFR: 'success', MVFR: 'info', IFR: 'warning', LIFR: 'danger' };

/** Badge tone of a flight category: VFR green, MVFR blue, IFR amber, LIFR red, others neutral. */
export function flightCategoryTone(value: unknown): DisplayTone {
  const category = flightCategory(value);
  return category ? CATEGORY_TONE[category] : 'neutral';
}

const CATEGORY_DOT: Readonly<Record<FlightCategory, string>> = {
  VFR: '#10b981',
  MVFR: '#0ea5e9',
  IFR: '#f59e0b',
  LIFR: '#ef4444',
};
const NEUTRAL_DOT = '#9ca3af';

/** Dot colour of a flight category (emerald, sky, amber, red; grey otherwise). */
export function flightCategoryDotColor(value: unknown): string {
  const category = flightCategory(value);
  return category ? CATEGORY_DOT[category] : NEUTRAL_DOT;
}

/** The category banner: only for the four categories. */
export interface FlightCategoryBanner {
  category: FlightCategory;
  titleKey: string;
  dotColor: string;
}

/** The banner of a category, or null for anything else. */
export function flightCategoryBanner(value: unknown): FlightCategoryBanner | null {
  const category = flightCategory(value);
  if (!category) return null;
  return { category, titleKey: `airports.weather.flightCategory.${category.toLowerCase()}`, dotColor: CATEGORY_DOT[category] };
}

/** True when the observation carries anything worth showing. */
export function isUsefulMetar(metar: MetarRecord | null | undefined): boolean {
  if (!metar) return false;
  const fields = [metar.temp, metar.dewp, metar.wdir, metar.wspd, metar.visib, metar.altim, metar.cover];
  return fields.some((value) => value !== undefined && value !== null) || (typeof metar.rawOb === 'string' && metar.rawOb.trim() !== '');
}

/** True when the forecast has at least one period. */
export function hasTafPeriods(taf: TafRecord | null | undefined): boolean {
  return Array.isArray(taf?.fcsts) && taf.fcsts.length > 0;
}

/** How a forecast period is marked on the timeline. */
export interface TafPeriodMarks {
  /** TEMPO or PROB when the period is temporary or probable, else null. */
  change: 'TEMPO' | 'PROB' | null;
  /** The period's own flight category as the service decided it from its conditions. */
  category: FlightCategory | null;
  dotColor: string;
}

const TEMPORARY_DOT = '#f59e0b';

/**
 * The marks of a period: the change tag from `wxString`, and the category the service gave the
 * period (BECMG and FM periods carry their own conditions, so they are never assumed VFR).
 */
export function tafPeriodMarks(period: TafPeriod): TafPeriodMarks {
  const wx = typeof period.wxString === 'string' ? period.wxString.toUpperCase() : '';
  const change = wx.includes('TEMPO') ? 'TEMPO' : wx.includes('PROB') ? 'PROB' : null;
  const category = flightCategory(period.fltCat);
  return { change, category, dotColor: change ? TEMPORARY_DOT : flightCategoryDotColor(category) };
}

/** Text of a value shown as delivered; "—" when absent. */
export function deliveredText(value: unknown): string {
  return typeof value === 'string' || (typeof value === 'number' && Number.isFinite(value)) ? String(value) : NONE;
}

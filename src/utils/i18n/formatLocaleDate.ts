import { i18n } from '../../i18n';
import type { AppLocale } from '../../i18n/localeTypes';

const DATE_ONLY = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

/**
 * Reads a date text. Date-only texts ("2026-10-25", and "2026-10-2" without the leading zero)
 * are calendar days in UTC; engines read the unpadded form as local time, which would show the
 * previous day east of Greenwich.
 */
function parseDate(text: string): Date | null {
  const dateOnly = DATE_ONLY.exec(text.trim());
  if (dateOnly) {
    const [, year, month, day] = dateOnly.map(Number) as [number, number, number, number];
    const date = new Date(Date.UTC(year, month - 1, day));
    return date.getUTCMonth() === month - 1 && date.getUTCDate() === day ? date : null;
  }
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** A short date (year, abbreviated month, day) in UTC, in the interface language; unparsable text comes back unchanged. */
export function formatLocaleDate(text: string, locale: AppLocale = i18n.resolvedLanguage): string {
  const date = parseDate(text);
  if (!date) return text;
  return new Intl.DateTimeFormat(locale, { timeZone: 'UTC', year: 'numeric', month: 'short', day: 'numeric' }).format(date);
}

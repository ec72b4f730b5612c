import type { AppLocale } from '../../i18n/localeTypes';

const DATE_ONLY = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

/**
 * The long date form: numeric year, full month name and numeric day in `locale`. A date-only
 * text (no "T") is read as local midnight; a text that is no date comes back unchanged.
 */
export function formatLongDate(text: string, locale: AppLocale, timeZone?: string): string {
  const trimmed = text.trim();
  let date: Date;
  const dateOnly = DATE_ONLY.exec(trimmed);
  if (dateOnly) {
    const [, year, month, day] = dateOnly.map(Number) as [number, number, number, number];
    date = new Date(year, month - 1, day);
    if (date.getMonth() !== month - 1 || date.getDate() !== day) return text;
  } else {
    date = new Date(trimmed);
  }
  if (Number.isNaN(date.getTime())) return text;
  return new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'long', day: 'numeric', timeZone }).format(date);
}

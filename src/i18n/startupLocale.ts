import { safeStorage } from '../utils/dom/safeStorage';
import { chooseStartupLocale, DEFAULT_LOCALE, type AppLocale } from './localeTypes';

/** Storage key of the chosen interface language. */
export const LOCALE_STORAGE_KEY = 'app:locale:v1';

/** The language to start in, from storage and the platform (the default without a page). */
export function detectStartupLocale(): AppLocale {
  if (typeof window === 'undefined') return DEFAULT_LOCALE;
  return chooseStartupLocale(safeStorage.read(LOCALE_STORAGE_KEY), window.navigator.language ?? '');
}

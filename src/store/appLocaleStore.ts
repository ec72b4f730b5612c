import { applyDocumentLocale } from '../i18n/applyLocale';
import { chooseStartupLocale, DEFAULT_LOCALE, isAppLocale, type AppLocale } from '../i18n/localeTypes';
import { safeStorage } from '../utils/dom/safeStorage';
import { createStore } from './createStore';

/** Storage key of the chosen interface language. */
export const LOCALE_STORAGE_KEY = 'app:locale:v1';

/** The language to start in, from storage and the platform (the default without a page). */
export function detectStartupLocale(): AppLocale {
  if (typeof window === 'undefined') return DEFAULT_LOCALE;
  return chooseStartupLocale(safeStorage.read(LOCALE_STORAGE_KEY), window.navigator.language ?? '');
}

/** The interface language. */
export interface AppLocaleState {
  locale: AppLocale;
  setLocale(locale: AppLocale): void;
}

/** A fresh locale store starting in `initial`. */
export function createAppLocaleStore(initial: AppLocale = detectStartupLocale()) {
  return createStore<AppLocaleState>((set) => ({
    locale: initial,
    setLocale(locale) {
      if (!isAppLocale(locale)) return;
      safeStorage.write(LOCALE_STORAGE_KEY, locale);
      if (typeof document !== 'undefined') applyDocumentLocale(locale);
      set({ locale });
    },
  }));
}

/** The application's locale store. */
export const appLocaleStore = createAppLocaleStore();

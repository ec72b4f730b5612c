import { applyDocumentLocale } from '../i18n/applyLocale';
import { isAppLocale, type AppLocale } from '../i18n/localeTypes';
import { detectStartupLocale, LOCALE_STORAGE_KEY } from '../i18n/startupLocale';
import { safeStorage } from '../utils/dom/safeStorage';
import { createStore } from './createStore';

/** The interface language. */
export interface AppLocaleState {
  locale: AppLocale;
  setLocale: (locale: AppLocale) => void;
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

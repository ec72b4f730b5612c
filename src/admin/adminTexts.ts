import enUSAdmin from '../i18n/locales/admin/en-US';
import jaJPAdmin from '../i18n/locales/admin/ja-JP';
import zhCNAdmin from '../i18n/locales/admin/zh-CN';
import { DEFAULT_LOCALE, isAppLocale, type AppLocale, type LocaleTree } from '../i18n/localeTypes';
import { LOCALE_STORAGE_KEY } from '../i18n/startupLocale';
import { createTextEngine, type TFunction } from '../i18n/textEngine';
import { safeStorage } from '../utils/dom/safeStorage';

/** The console's texts in the three languages. */
export const adminLocaleResources: Readonly<Record<AppLocale, LocaleTree>> = {
  'zh-CN': zhCNAdmin,
  'en-US': enUSAdmin,
  'ja-JP': jaJPAdmin,
};

/**
 * The console speaks the language the main interface stored; without a stored choice it speaks
 * the default language rather than guessing from the platform, as operators expect of it.
 */
export function consoleLocale(read: (key: string) => string | null = safeStorage.read): AppLocale {
  const stored = read(LOCALE_STORAGE_KEY);
  return isAppLocale(stored) ? stored : DEFAULT_LOCALE;
}

const engine = createTextEngine(adminLocaleResources, consoleLocale());

/** The console's language, fixed for the page's life. */
export const adminLanguage: AppLocale = engine.language;

/** Text lookup in the console's language. */
export const t: TFunction = engine.t;

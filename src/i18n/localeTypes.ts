/** A text resource: named groups whose leaves are texts or lists of texts. */
export interface LocaleTree {
  [name: string]: string | readonly string[] | LocaleTree;
}

/** The interface languages, in the order the settings list them. */
export const APP_LOCALES = ['zh-CN', 'en-US', 'ja-JP'] as const;

/** One of the interface languages. */
export type AppLocale = (typeof APP_LOCALES)[number];

/** The language used when nothing else decides. */
export const DEFAULT_LOCALE: AppLocale = 'zh-CN';

/** True for the three interface language codes. */
export function isAppLocale(value: unknown): value is AppLocale {
  return typeof value === 'string' && (APP_LOCALES as readonly string[]).includes(value);
}

/**
 * The language to start in: a valid stored choice, else the platform's preferred language
 * ("zh…" Chinese, "ja…" Japanese, anything else English); without a page, the default.
 */
export function chooseStartupLocale(stored: string | null, platformLanguage: string | undefined): AppLocale {
  if (isAppLocale(stored)) return stored;
  if (platformLanguage === undefined) return DEFAULT_LOCALE;
  const language = platformLanguage.toLowerCase();
  if (language.startsWith('zh')) return 'zh-CN';
  if (language.startsWith('ja')) return 'ja-JP';
  return 'en-US';
}

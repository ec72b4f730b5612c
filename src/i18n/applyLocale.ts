import { BUILD_ENV } from '../configs/app/buildEnv';
import type { AppLocale } from './localeTypes';

/** The root element's language attribute for each interface language. */
export const DOCUMENT_LANG: Readonly<Record<AppLocale, string>> = {
  'zh-CN': 'zh-CN',
  'en-US': 'en',
  'ja-JP': 'ja',
};

const FONT_MARKER = 'data-nv-font';
const JAPANESE_FONT = 'noto-sans-jp';

/**
 * Adds the web-font connection hint and the "Noto Sans JP" style sheet, once per page. A failure
 * to load leaves the platform's Japanese fonts in use.
 */
export function loadJapaneseFont(doc: Document = document, services = BUILD_ENV.services): void {
  if (!services.webFontCssBaseUrl) return;
  if (doc.head.querySelector(`link[${FONT_MARKER}="${JAPANESE_FONT}"]`)) return;
  if (services.webFontFileOrigin) {
    const hint = doc.createElement('link');
    hint.rel = 'preconnect';
    hint.href = services.webFontFileOrigin;
    hint.crossOrigin = 'anonymous';
    doc.head.appendChild(hint);
  }
  const sheet = doc.createElement('link');
  sheet.rel = 'stylesheet';
  sheet.href = `${services.webFontCssBaseUrl.replace(/\/+$/, '')}/css2?family=Noto+Sans+JP:wght@400;500;700&display=swap`;
  sheet.setAttribute(FONT_MARKER, JAPANESE_FONT);
  doc.head.appendChild(sheet);
}

/** Puts a language on the page: the root's language attribute, and for Japanese its font. */
export function applyDocumentLocale(locale: AppLocale, doc: Document = document): void {
  doc.documentElement.lang = DOCUMENT_LANG[locale];
  if (locale === 'ja-JP') loadJapaneseFont(doc);
}

import { useMemo, useSyncExternalStore } from 'react';
import enUSAirports from './locales/airports/en-US';
import jaJPAirports from './locales/airports/ja-JP';
import zhCNAirports from './locales/airports/zh-CN';
import enUSChartViewer from './locales/chartViewer/en-US';
import jaJPChartViewer from './locales/chartViewer/ja-JP';
import zhCNChartViewer from './locales/chartViewer/zh-CN';
import enUSEnroute from './locales/enroute/en-US';
import jaJPEnroute from './locales/enroute/ja-JP';
import zhCNEnroute from './locales/enroute/zh-CN';
import enUS from './locales/en-US';
import enUSExt from './locales/en-US.ext';
import jaJP from './locales/ja-JP';
import jaJPExt from './locales/ja-JP.ext';
import zhCN from './locales/zh-CN';
import enUSPinboard from './locales/pinboard/en-US';
import jaJPPinboard from './locales/pinboard/ja-JP';
import zhCNPinboard from './locales/pinboard/zh-CN';
import zhCNExt from './locales/zh-CN.ext';
import enUSSettings from './locales/settings/en-US';
import jaJPSettings from './locales/settings/ja-JP';
import zhCNSettings from './locales/settings/zh-CN';
import type { AppLocale, LocaleTree } from './localeTypes';
import { mergeLocale } from './mergeLocale';
import { detectStartupLocale } from './startupLocale';
import { createTextEngine, type TextEngine, type TFunction } from './textEngine';

/** A language's resource: the base table, each area's texts in order, then the extension. */
function mergeTables(base: LocaleTree, areas: readonly LocaleTree[], extension: LocaleTree): LocaleTree {
  return mergeLocale(areas.reduce(mergeLocale, base), extension);
}

/** Each language's merged resource. */
export const localeResources: Readonly<Record<AppLocale, LocaleTree>> = {
  'zh-CN': mergeTables(zhCN, [zhCNAirports, zhCNEnroute, zhCNSettings, zhCNPinboard, zhCNChartViewer], zhCNExt),
  'en-US': mergeTables(enUS, [enUSAirports, enUSEnroute, enUSSettings, enUSPinboard, enUSChartViewer], enUSExt),
  'ja-JP': mergeTables(jaJP, [jaJPAirports, jaJPEnroute, jaJPSettings, jaJPPinboard, jaJPChartViewer], jaJPExt),
};

/** The interface's one text engine, starting in the start-up language. */
export const i18n: TextEngine = createTextEngine(localeResources, detectStartupLocale());

/** Text lookup in the current language. */
export const t: TFunction = i18n.t;

/** The texts of the current language for a view; the view draws again when the language changes. */
export function useTranslation(): { t: TFunction; language: AppLocale } {
  const language = useSyncExternalStore(
    i18n.subscribe,
    () => i18n.language,
    () => i18n.language,
  );
  return useMemo(() => ({ t: i18n.getFixedT(language), language }), [language]);
}

export type { AppLocale, LocaleTree } from './localeTypes';
export type { TFunction, TextParams, ListOptions } from './textEngine';

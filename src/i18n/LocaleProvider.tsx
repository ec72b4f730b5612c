import { useLayoutEffect, type ReactNode } from 'react';
import { appLocaleStore } from '../store/appLocaleStore';
import { useStore } from '../store/createStore';
import { i18n } from './index';

/** Keeps the text engine on the locale store's language; every view below follows. */
export function LocaleProvider({ children }: { children: ReactNode }) {
  const locale = useStore(appLocaleStore, (state) => state.locale);
  useLayoutEffect(() => {
    if (i18n.language !== locale) i18n.changeLanguage(locale);
  }, [locale]);
  return children;
}

import { DEFAULT_LOCALE, isAppLocale, type AppLocale, type LocaleTree } from './localeTypes';

/** Values for the "{{name}}" placeholders of a text, plus an optional default text. */
export interface TextParams {
  [name: string]: string | number | undefined;
  defaultValue?: string;
}

/** Asks for a list leaf (such as release highlights) instead of a text. */
export interface ListOptions {
  returnObjects: true;
  defaultValue: readonly string[];
  [name: string]: string | number | boolean | readonly string[] | undefined;
}

/** A text lookup; with `returnObjects` it returns a list leaf. */
export interface TFunction {
  (key: string, params?: TextParams): string;
  (key: string, options: ListOptions): readonly string[];
}

/** The one text engine of the interface. */
export interface TextEngine {
  readonly language: AppLocale;
  /** The language actually in use. */
  readonly resolvedLanguage: AppLocale;
  t: TFunction;
  /** A lookup fixed to `language` (the default language when it is not one of ours). */
  getFixedT: (language: string) => TFunction;
  changeLanguage: (language: AppLocale) => void;
  subscribe: (listener: () => void) => () => void;
}

const PLACEHOLDER = /\{\{\s*([\w.-]+)\s*\}\}/g;

/** For Japanese a missing text comes from English, then Chinese; for the others from Chinese. */
export function fallbackChain(language: AppLocale): readonly AppLocale[] {
  if (language === 'ja-JP') return ['ja-JP', 'en-US', 'zh-CN'];
  return language === DEFAULT_LOCALE ? [DEFAULT_LOCALE] : [language, DEFAULT_LOCALE];
}

function findLeaf(tree: LocaleTree | undefined, key: string): LocaleTree[string] | undefined {
  let node: LocaleTree[string] | undefined = tree;
  for (const part of key.split('.')) {
    if (typeof node !== 'object' || node === null || Array.isArray(node)) return undefined;
    node = (node as LocaleTree)[part];
  }
  return node;
}

/** Fills "{{name}}" placeholders; values go in as they are (views insert text, never HTML). */
export function interpolate(text: string, params: Readonly<Record<string, unknown>> | undefined): string {
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    const value = params[name];
    return typeof value === 'string' || typeof value === 'number' ? String(value) : whole;
  });
}

/** Builds a text engine over the merged resources of the three languages. */
export function createTextEngine(resources: Readonly<Record<AppLocale, LocaleTree>>, language: AppLocale): TextEngine {
  let current = language;
  const listeners = new Set<() => void>();

  const makeT = (getLanguage: () => AppLocale): TFunction => {
    function t(key: string, params?: TextParams): string;
    function t(key: string, options: ListOptions): readonly string[];
    function t(key: string, options?: TextParams | ListOptions): string | readonly string[] {
      const wantList = options?.returnObjects === true;
      for (const candidate of fallbackChain(getLanguage())) {
        const leaf = findLeaf(resources[candidate], key);
        if (wantList && Array.isArray(leaf)) return leaf.map((item: string) => interpolate(item, options));
        if (!wantList && typeof leaf === 'string') return interpolate(leaf, options);
      }
      if (wantList) return (options as ListOptions).defaultValue;
      const fallback = (options as TextParams | undefined)?.defaultValue;
      return typeof fallback === 'string' ? interpolate(fallback, options) : key;
    }
    return t;
  };

  return {
    get language() {
      return current;
    },
    get resolvedLanguage() {
      return current;
    },
    t: makeT(() => current),
    getFixedT(fixed) {
      const target = isAppLocale(fixed) ? fixed : DEFAULT_LOCALE;
      return makeT(() => target);
    },
    changeLanguage(next) {
      if (next === current) return;
      current = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

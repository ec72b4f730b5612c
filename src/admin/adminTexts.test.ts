import { describe, expect, it } from 'vitest';
import { APP_LOCALES, type LocaleTree } from '../i18n/localeTypes';
import { LOCALE_STORAGE_KEY } from '../i18n/startupLocale';
import { adminLocaleResources, consoleLocale } from './adminTexts';

function flatten(tree: LocaleTree, prefix = ''): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') texts.set(key, value);
    else if (!Array.isArray(value)) for (const [inner, text] of flatten(value as LocaleTree, key)) texts.set(inner, text);
  }
  return texts;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((match) => match[1]).sort();

describe('the console texts', () => {
  const reference = flatten(adminLocaleResources['zh-CN']);

  it.each(APP_LOCALES)('%s has the keys and placeholders of zh-CN and no empty text', (locale) => {
    const texts = flatten(adminLocaleResources[locale]);
    expect([...texts.keys()].sort()).toEqual([...reference.keys()].sort());
    for (const [key, text] of texts) {
      expect(text.trim(), key).not.toBe('');
      expect(placeholders(text), key).toEqual(placeholders(reference.get(key) ?? ''));
    }
  });

  it.each([
    ['ja-JP', 'ja-JP'],
    ['en-US', 'en-US'],
    [null, 'zh-CN'],
    ['fr-FR', 'zh-CN'],
  ])('speaks the stored language %j as %s', (stored, locale) => {
    expect(consoleLocale((key) => (key === LOCALE_STORAGE_KEY ? stored : null))).toBe(locale);
  });
});

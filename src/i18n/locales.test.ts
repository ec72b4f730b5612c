import { describe, expect, it } from 'vitest';
import { localeResources } from './index';
import { APP_LOCALES, type LocaleTree } from './localeTypes';

/** Every text of a resource by key; list items count one by one. */
function flatten(tree: LocaleTree, prefix = ''): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') texts.set(key, value);
    else if (Array.isArray(value)) value.forEach((item: string, index) => texts.set(`${key}[${index}]`, item));
    else for (const [inner, text] of flatten(value as LocaleTree, key)) texts.set(inner, text);
  }
  return texts;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((match) => match[1]).sort();

describe('locale tables', () => {
  const [reference, ...others] = APP_LOCALES.map((locale) => ({ locale, texts: flatten(localeResources[locale]) }));

  it.each(others)('$locale has exactly the keys of zh-CN', ({ texts }) => {
    expect([...texts.keys()].sort()).toEqual([...(reference?.texts.keys() ?? [])].sort());
  });

  it.each(others)('$locale uses the same placeholders as zh-CN', ({ texts }) => {
    for (const [key, text] of reference?.texts ?? []) expect(placeholders(texts.get(key) ?? ''), key).toEqual(placeholders(text));
  });

  it.each(APP_LOCALES)('%s has no empty text', (locale) => {
    for (const [key, text] of flatten(localeResources[locale])) expect(text.trim(), key).not.toBe('');
  });
});

import type { LocaleTree } from './localeTypes';

function isGroup(value: unknown): value is LocaleTree {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * A language's resource: `base` deep-merged with `extension`. Groups merge member by member;
 * anything else in the extension (a text, a list) replaces the base value whole.
 */
export function mergeLocale(base: LocaleTree, extension: LocaleTree): LocaleTree {
  const merged: LocaleTree = { ...base };
  for (const [name, value] of Object.entries(extension)) {
    const current = merged[name];
    merged[name] = isGroup(current) && isGroup(value) ? mergeLocale(current, value) : value;
  }
  return merged;
}

import { describe, expect, it } from 'vitest';
import type { LocaleTree } from './localeTypes';
import { mergeLocale } from './mergeLocale';

interface MergeCase {
  name: string;
  base: LocaleTree;
  ext: LocaleTree;
  merged: LocaleTree;
}

describe('mergeLocale', () => {
  const cases: MergeCase[] = [
    {
      name: 'groups merge member by member',
      base: { a: { x: '1', y: '2' } },
      ext: { a: { y: '3', z: '4' } },
      merged: { a: { x: '1', y: '3', z: '4' } },
    },
    {
      name: 'a list replaces a group',
      base: { notes: { v1: { title: 't' } } },
      ext: { notes: { v1: ['one', 'two'] } },
      merged: { notes: { v1: ['one', 'two'] } },
    },
    {
      name: 'lists are replaced, never concatenated',
      base: { highlights: ['a', 'b'] },
      ext: { highlights: ['c'] },
      merged: { highlights: ['c'] },
    },
    {
      name: 'a group replaces a text',
      base: { a: 'text' },
      ext: { a: { b: 'deep' } },
      merged: { a: { b: 'deep' } },
    },
  ];

  it.each(cases)('$name', ({ base, ext, merged }) => {
    const before = structuredClone(base);
    expect(mergeLocale(base, ext)).toEqual(merged);
    expect(base).toEqual(before);
  });
});

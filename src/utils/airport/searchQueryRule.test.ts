import { describe, expect, it } from 'vitest';
import { isSearchableQuery } from './searchQueryRule';

describe('isSearchableQuery', () => {
  it.each([
    ['', false],
    ['ZS', false],
    [' ZS  ', false],
    ['ZSS', true],
    ['厦', false],
    ['厦门', true],
    [' 厦门 ', true],
    ['とう', true],
    ['トウ', true],
    ['서울', true],
    ['X门', true],
    ['𠀋', false],
    ['𠀋𠀋', true],
    ['ÉÉ', false],
  ])('%j is searchable: %s', (text, expected) => {
    expect(isSearchableQuery(text)).toBe(expected);
  });
});

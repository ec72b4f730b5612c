import { describe, expect, it } from 'vitest';
import { visibilityText } from './visibilityParser';

describe('visibilityText', () => {
  it.each([
    [undefined, '—'],
    [null, '—'],
    [10, '10 km'],
    [0.5, '0.5 km'],
    [Number.NaN, '—'],
    [9999, '≥10 km'],
    [800, '800 m'],
    ['', '—'],
    ['   ', '—'],
    ['10km', '10 km'],
    ['10+KM', '10+ km'],
    ['9999', '≥10 km'],
    ['0800', '800 m'],
    ['800', '800 m'],
    ['1200', '1.2 km'],
    ['0050', '50 m'],
    ['10+', '10+ km'],
    ['6', '6 km'],
    ['0.5', '500 m'],
    ['0.8 KM', '0.8 km'],
    ['P6SM', '>9.7 km'],
    ['1 1/2SM', '2.4 km'],
    ['M1/4SM', '<402 m'],
    ['1/2SM', '805 m'],
    ['10SM', '16.1 km'],
    ['3/0SM', '3/0SM'],
    ['2 5/7SM', '4.4 km'],
    ['CAVOK', 'CAVOK'],
  ])('%j shows as %s', (value, expected) => {
    expect(visibilityText(value)).toBe(expected);
  });
});

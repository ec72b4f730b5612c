import { describe, expect, it } from 'vitest';
import { flightCategoryBanner, flightCategoryTone, isUsefulMetar, reportTimeText, tafPeriodMarks } from './metarDisplayUtils';

describe('reportTimeText', () => {
  it.each([
    [1714566600, '2024-05-01 12:30 UTC'],
    [1714566600000, '2024-05-01 12:30 UTC'],
    [undefined, '—'],
    [Number.NaN, '—'],
    ['1714566600', '—'],
    [1e20, '—'],
  ])('%s shows as %s', (epoch, expected) => {
    expect(reportTimeText(epoch)).toBe(expected);
  });
});

describe('flight category presentation', () => {
  it.each([
    ['VFR', 'success', 'airports.weather.flightCategory.vfr'],
    ['mvfr', 'info', 'airports.weather.flightCategory.mvfr'],
    ['IFR', 'warning', 'airports.weather.flightCategory.ifr'],
    [' LIFR ', 'danger', 'airports.weather.flightCategory.lifr'],
    ['UNKN', 'neutral', null],
    [undefined, 'neutral', null],
  ])('%s has tone %s and banner %s', (category, tone, titleKey) => {
    expect(flightCategoryTone(category)).toBe(tone);
    expect(flightCategoryBanner(category)?.titleKey ?? null).toBe(titleKey);
  });
});

describe('tafPeriodMarks', () => {
  it.each([
    { wxString: 'TEMPO -RA', fltCat: 'IFR', change: 'TEMPO', category: 'IFR' },
    { wxString: 'PROB30 TEMPO TSRA', fltCat: 'LIFR', change: 'TEMPO', category: 'LIFR' },
    { wxString: 'PROB40 BR', fltCat: 'MVFR', change: 'PROB', category: 'MVFR' },
    { wxString: 'BECMG', fltCat: 'IFR', change: null, category: 'IFR' },
    { wxString: undefined, fltCat: 'MVFR', change: null, category: 'MVFR' },
    { wxString: undefined, fltCat: undefined, change: null, category: null },
  ])('$wxString / $fltCat is marked $change and $category', ({ wxString, fltCat, change, category }) => {
    expect(tafPeriodMarks({ wxString, fltCat })).toMatchObject({ change, category });
  });
});

describe('isUsefulMetar', () => {
  it.each([
    [null, false],
    [{ icaoId: 'ZSAM' }, false],
    [{ icaoId: 'ZSAM', rawOb: '  ' }, false],
    [{ rawOb: 'ZSAM 151200Z NIL' }, true],
    [{ wspd: 0 }, true],
  ])('%j is useful: %s', (metar, expected) => {
    expect(isUsefulMetar(metar)).toBe(expected);
  });
});

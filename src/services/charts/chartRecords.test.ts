import { describe, expect, it } from 'vitest';
import { chartCategoryOf, chartVariantOfMime, isGeneratedChart, normaliseChartList } from './chartRecords';

const a = { chart_id: '10-9', name: 'AIRPORT', type: 'APT' };
const b = { chart_id: '11-1', name: 'ILS RWY 05L', type: 'app' };

describe('chart list shapes', () => {
  it.each([
    ['a list of records', [a, b], ['10-9', '11-1']],
    ['an object with a list of charts', { charts: [b, a], other: [a] }, ['11-1', '10-9']],
    ['an object of lists, joined in value order', { approach: [b], airport: [a], note: 'x' }, ['11-1', '10-9']],
    ['non-records and records without an id dropped', [null, 7, 'x', [a], { name: 'no id' }, { chart_id: '  ' }, a], ['10-9']],
    ['a numeric id kept as text', [{ chart_id: 42 }], ['42']],
    ['no list at all', 'charts', []],
    ['null', null, []],
  ])('%s', (_label, data, ids) => {
    expect(normaliseChartList(data).map((chart) => chart.chart_id)).toEqual(ids);
  });

  it('fills every field of an odd record with its plain value', () => {
    const [chart] = normaliseChartList([{ chart_id: '20-1', airport_icao: 'zsam', geo_collaborated: 'yes', recommend_runways: ['05', 3, null], type: null }]);
    expect(chart).toEqual({
      chart_id: '20-1',
      airport_icao: 'ZSAM',
      name: '',
      type: '',
      category: 'REF',
      geo_collaborated: false,
      recommend_procedures: [],
      recommend_runways: ['05', '3'],
      url: '',
      created_at: '',
    });
  });
});

describe('where a chart comes from', () => {
  it.each([
    ['a generated chart with its data date', { source: 'generated', generated: true, airac_cycle: '2513', revision_date: '2026-12-01' }, { source: 'generated', generated: true, airac_cycle: '2513', revision_date: '2026-12-01' }, true],
    ['a source alone still marks a generated chart', { source: ' Generated ' }, { source: 'generated', generated: true }, true],
    ['the generated flag alone', { generated: true }, { generated: true }, true],
    ['an imported chart', { source: 'imported', generated: false }, { source: 'imported', generated: false }, false],
    ['an unknown source and blank dates are left out', { source: 'scanned', airac_cycle: ' ', revision_date: 7 }, { revision_date: '7' }, false],
    ['a provider record that says nothing', {}, {}, false],
  ])('%s', (_label, fields, kept, generated) => {
    const [chart] = normaliseChartList([{ chart_id: '10-9', ...fields }]);
    const { source, generated: flag, airac_cycle, revision_date } = chart ?? {};
    expect(JSON.parse(JSON.stringify({ source, generated: flag, airac_cycle, revision_date }))).toEqual(kept);
    expect(chart && isGeneratedChart(chart)).toBe(generated);
  });
});

describe('chart categories and variants', () => {
  it.each([
    ['APT', 'APT'],
    ['sid', 'SID'],
    [' Star ', 'STAR'],
    ['APP', 'APP'],
    ['REF', 'REF'],
    ['AIRSPACE', 'REF'],
    [undefined, 'REF'],
  ])('type %s is category %s', (type, category) => expect(chartCategoryOf(type)).toBe(category));

  it.each([
    ['application/pdf', 'pdf'],
    ['application/x-pdf', 'pdf'],
    ['image/png', 'image'],
    ['IMAGE/WEBP', 'image'],
    ['application/octet-stream', 'auto'],
    ['', 'auto'],
    [undefined, 'auto'],
  ])('MIME type %s gives %s', (mime, variant) => expect(chartVariantOfMime(mime)).toBe(variant));
});

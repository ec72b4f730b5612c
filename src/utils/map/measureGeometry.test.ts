import { describe, expect, it } from 'vitest';
import { formatMeasureNumber, measureFeatures, segmentLabel, totalLabel, unwrapLongitudes, type MeasurePoint } from './measureGeometry';

/** A point `nm` nautical miles east of 0°, 0° along the equator. */
const eastOfOrigin = (nm: number): MeasurePoint => [(nm * 1852 * 180) / (Math.PI * 6_371_008.8), 0];

function labels(points: readonly MeasurePoint[]) {
  const features = measureFeatures(points, 'TOTAL').features;
  return {
    segments: features.filter((feature) => feature.properties.isSeg).map((feature) => feature.properties.label),
    total: features.find((feature) => feature.properties.isTotal)?.properties.label ?? null,
    lines: features.filter((feature) => feature.geometry.type === 'LineString').length,
    vertices: features.filter((feature) => feature.properties.isVertex).length,
  };
}

describe('measuring labels', () => {
  it('half a degree along the equator', () => {
    expect(labels([[0, 0], [0.5, 0]])).toEqual({ segments: ['30.0 NM   55.6 km'], total: 'TOTAL  30.0 NM  ·  55.6 km', lines: 1, vertices: 2 });
  });

  it.each<[number, string, string]>([
    [0.4, '0.40 NM   741 m', 'TOTAL  0.40 NM  ·  741 m'],
    [0.6, '0.60 NM   1111 m', 'TOTAL  0.60 NM  ·  1.1 km'],
    [1, '1.0 NM   1.9 km', 'TOTAL  1.0 NM  ·  1.9 km'],
    [250.4, '250 NM   463.7 km', 'TOTAL  250 NM  ·  463.7 km'],
  ])('a segment of %s NM', (nm, segment, total) => {
    expect(labels([[0, 0], eastOfOrigin(nm)])).toMatchObject({ segments: [segment], total });
  });

  it('adds the segments into the total, the total standing at the last point', () => {
    const points: MeasurePoint[] = [[0, 0], eastOfOrigin(10), eastOfOrigin(30)];
    const features = measureFeatures(points, 'TOTAL').features;
    expect(labels(points).total).toBe('TOTAL  30.0 NM  ·  55.6 km');
    expect(features.find((feature) => feature.properties.isTotal)?.geometry).toEqual({ type: 'Point', coordinates: [...points[2]!] });
  });

  it('one point is a vertex only; none is nothing', () => {
    expect(labels([[5, 5]])).toEqual({ segments: [], total: null, lines: 0, vertices: 1 });
    expect(measureFeatures([], 'TOTAL').features).toEqual([]);
  });

  it.each<[number, string]>([
    [0.004, '0.00'],
    [0.999, '1.00'],
    [1, '1.0'],
    [99.94, '99.9'],
    [100, '100'],
    [1234.5, '1235'],
  ])('writes %s as %s', (value, text) => {
    expect(formatMeasureNumber(value)).toBe(text);
  });

  it('labels a segment and a total in metres below their limits', () => {
    expect(segmentLabel(0.5)).toBe('0.50 NM   926 m');
    expect(totalLabel(0.5, '合计')).toBe('合计  0.50 NM  ·  926 m');
  });
});

describe('crossing the antimeridian', () => {
  it('draws the short way and measures it', () => {
    expect(unwrapLongitudes([[179.5, 0], [-179.5, 0], [179, 0]])).toEqual([[179.5, 0], [180.5, 0], [179, 0]]);
    expect(labels([[179.75, 0], [-179.75, 0]]).segments).toEqual(['30.0 NM   55.6 km']);
  });
});

import type { Feature, FeatureCollection, LineString, Point } from 'geojson';

/** A clicked point: longitude, latitude in degrees. */
export type MeasurePoint = readonly [number, number];

/** The sphere segment lengths are measured on (the mean earth radius), in metres. */
export const MEASURE_EARTH_RADIUS_M = 6_371_008.8;
/** Metres in one nautical mile. */
export const METRES_PER_NM = 1852;

const toRadians = (degrees: number) => (degrees * Math.PI) / 180;

/** Great-circle distance between two points, in nautical miles (haversine). */
export function measureDistanceNm(from: MeasurePoint, to: MeasurePoint): number {
  const dLat = toRadians(to[1] - from[1]);
  const dLon = toRadians(to[0] - from[0]);
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(toRadians(from[1])) * Math.cos(toRadians(to[1])) * Math.sin(dLon / 2) ** 2;
  const metres = 2 * MEASURE_EARTH_RADIUS_M * Math.asin(Math.min(1, Math.sqrt(a)));
  return metres / METRES_PER_NM;
}

/** A distance as the labels write it: whole from 100, one decimal from 1, else two decimals. */
export function formatMeasureNumber(value: number): string {
  if (value >= 100) return Math.round(value).toFixed(0);
  if (value >= 1) return value.toFixed(1);
  return value.toFixed(2);
}

/** A segment's label: nautical miles, three spaces, then kilometres from 1 NM on, else metres. */
export function segmentLabel(nm: number): string {
  const metric = nm >= 1 ? `${((nm * METRES_PER_NM) / 1000).toFixed(1)} km` : `${Math.round(nm * METRES_PER_NM)} m`;
  return `${formatMeasureNumber(nm)} NM   ${metric}`;
}

/** The total's label: the word for total, then nautical miles and kilometres (metres below 1 km). */
export function totalLabel(nm: number, totalWord: string): string {
  const metres = nm * METRES_PER_NM;
  const metric = metres >= 1000 ? `${(metres / 1000).toFixed(1)} km` : `${Math.round(metres)} m`;
  return `${totalWord}  ${formatMeasureNumber(nm)} NM  ·  ${metric}`;
}

/** The points with longitudes shifted so that each differs from the one before by less than 180°. */
export function unwrapLongitudes(points: readonly MeasurePoint[]): MeasurePoint[] {
  const out: MeasurePoint[] = [];
  for (const [lon, lat] of points) {
    const previous = out[out.length - 1];
    let shifted = lon;
    if (previous) {
      while (shifted - previous[0] >= 180) shifted -= 360;
      while (shifted - previous[0] < -180) shifted += 360;
    }
    out.push([shifted, lat]);
  }
  return out;
}

type MeasureProperties = { isVertex?: true; isSeg?: true; isTotal?: true; label?: string };

/**
 * The measurement's features: the line (two points or more), a point per vertex, a labelled
 * point at the middle of each segment and the labelled total at the last vertex.
 */
export function measureFeatures(points: readonly MeasurePoint[], totalWord: string): FeatureCollection<LineString | Point, MeasureProperties> {
  const drawn = unwrapLongitudes(points);
  const features: Feature<LineString | Point, MeasureProperties>[] = [];
  const point = (coordinates: MeasurePoint, properties: MeasureProperties): Feature<Point, MeasureProperties> => ({
    type: 'Feature',
    geometry: { type: 'Point', coordinates: [coordinates[0], coordinates[1]] },
    properties,
  });
  if (drawn.length >= 2) {
    features.push({ type: 'Feature', geometry: { type: 'LineString', coordinates: drawn.map(([lon, lat]) => [lon, lat]) }, properties: {} });
  }
  for (const vertex of drawn) features.push(point(vertex, { isVertex: true }));
  let total = 0;
  for (let index = 1; index < drawn.length; index += 1) {
    const from = drawn[index - 1]!;
    const to = drawn[index]!;
    const nm = measureDistanceNm(points[index - 1]!, points[index]!);
    total += nm;
    features.push(point([(from[0] + to[0]) / 2, (from[1] + to[1]) / 2], { isSeg: true, label: segmentLabel(nm) }));
  }
  if (drawn.length >= 2) features.push(point(drawn[drawn.length - 1]!, { isTotal: true, label: totalLabel(total, totalWord) }));
  return { type: 'FeatureCollection', features };
}

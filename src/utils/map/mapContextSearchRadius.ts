/** The share of the map's smaller side that the search circle spans. */
export const CONTEXT_SEARCH_RADIUS_SHARE = 0.12;
/** The radius bounds and the radius of a map without size, in nautical miles. */
export const CONTEXT_SEARCH_MIN_RADIUS_NM = 2;
export const CONTEXT_SEARCH_MAX_RADIUS_NM = 200;
const EARTH_DIAMETER_M = 12_742_000;
const METRES_PER_NM = 1852;

/** The part of the map the radius needs. */
export interface RadiusMap {
  getCanvas: () => { clientWidth: number; clientHeight: number };
  project: (lngLat: [number, number]) => { x: number; y: number };
  unproject: (point: [number, number]) => { lng: number; lat: number };
}

function haversineMetres(lon1: number, lat1: number, lon2: number, lat2: number): number {
  const rad = Math.PI / 180;
  const a = Math.sin(((lat2 - lat1) * rad) / 2) ** 2 + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(((lon2 - lon1) * rad) / 2) ** 2;
  return EARTH_DIAMETER_M * Math.asin(Math.min(1, Math.sqrt(a)));
}

/**
 * The search radius around a point that matches what the user sees: 12 % of the map's smaller
 * side in pixels, measured to the right of the point, clamped to 2..200 NM and rounded to 0.1 NM.
 */
export function mapContextSearchRadius(map: RadiusMap, lon: number, lat: number): number {
  const canvas = map.getCanvas();
  const pixels = CONTEXT_SEARCH_RADIUS_SHARE * Math.min(canvas.clientWidth, canvas.clientHeight);
  if (!(pixels > 0)) return CONTEXT_SEARCH_MIN_RADIUS_NM;
  const origin = map.project([lon, lat]);
  const edge = map.unproject([origin.x + pixels, origin.y]);
  const nm = haversineMetres(lon, lat, edge.lng, edge.lat) / METRES_PER_NM;
  const clamped = Math.min(CONTEXT_SEARCH_MAX_RADIUS_NM, Math.max(CONTEXT_SEARCH_MIN_RADIUS_NM, Number.isFinite(nm) ? nm : CONTEXT_SEARCH_MAX_RADIUS_NM));
  return Math.round(clamped * 10) / 10;
}

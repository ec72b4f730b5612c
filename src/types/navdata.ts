import type { FeatureCollection } from 'geojson';

/** The navigation-data service's version record. */
export interface NavdataVersion {
  bundle_id: string;
  version_id: string;
  update_date: string;
}

/** The cached version record: the remote fields under the id "current". */
export interface CachedNavdataVersion extends NavdataVersion {
  id: 'current';
}

/** One ATC sector: its code, name and outline (the first feature's Polygon or MultiPolygon). */
export interface NavdataSectorRecord {
  icao: string;
  name: string;
  geojson: FeatureCollection;
}

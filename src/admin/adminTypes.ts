/** One airport of the chart cache list. */
export interface CachedAirport {
  icao: string;
  total_charts: number;
  cached_charts: number;
  /** Bytes of the airport's cached files. */
  data_size: number;
  metadata_exists: boolean;
}

/** One chart of an airport's cache status. */
export interface CachedChart {
  chart_id: string;
  name: string;
  category: string;
  airac_cycle: string;
  revision_date: string;
  has_png: boolean;
  /** Bytes of the cached picture. */
  png_size: number;
}

/** What the cache holds of one airport. */
export interface AirportCacheStatus {
  summary: { total_charts: number; cached_charts: number; total_size: number };
  charts: CachedChart[];
}

/** The states of a fetch task; the first two are still moving. */
export type FetchTaskStatus = 'pending' | 'running' | 'completed' | 'failed';

/** A fetch task as the back-end reports it; the start answer carries only the first three fields. */
export interface FetchTask {
  task_id: string;
  icao: string;
  status: FetchTaskStatus;
  progress?: number;
  total?: number;
  created_at?: string;
  updated_at?: string;
  error?: string | null;
}

/** A provider access token the back-end uses towards the chart provider. */
export interface ProviderToken {
  pk_id: number | string;
  access_token: string;
  refresh_token: string;
  created_time: string;
  expire_time: string;
  is_effective: boolean;
  note: string | null;
}

/** What the add dialog sends. */
export interface NewProviderToken {
  access_token: string;
  refresh_token: string;
  expire_time: string;
  note?: string;
}

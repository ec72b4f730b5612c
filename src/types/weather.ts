/** A decoded observation (METAR) as the back-end delivers it; every field may be absent. */
export interface MetarRecord {
  icaoId?: string;
  name?: string;
  /** Epoch seconds (above 100 000 000 000: epoch milliseconds). */
  obsTime?: number;
  reportTime?: string;
  rawOb?: string;
  temp?: number;
  dewp?: number;
  /** Degrees true, or "VRB". */
  wdir?: number | string;
  wspd?: number | string;
  visib?: number | string;
  /** hPa. */
  altim?: number;
  cover?: string;
  clouds?: string[];
  fltCat?: string;
  /** Where the report came from: "live", "imported" or "simulated". */
  source?: string;
  /** The report is older than the back-end's freshness limit. */
  stale?: boolean;
  [field: string]: unknown;
}

/** One forecast period. */
export interface TafPeriod {
  timeFrom?: number;
  timeTo?: number;
  wdir?: number | string;
  wspd?: number | string;
  visib?: number | string;
  /** Change indicator and weather, e.g. "TEMPO -RA". */
  wxString?: string;
  fcstChange?: string;
  /** The period's own flight category, decided by the back-end from its conditions. */
  fltCat?: string;
  [field: string]: unknown;
}

/** A decoded forecast (TAF); every field may be absent. */
export interface TafRecord {
  icaoId?: string;
  name?: string;
  issueTime?: string;
  validTimeFrom?: number;
  validTimeTo?: number;
  fcsts?: TafPeriod[];
  rawTAF?: string;
  remarks?: string;
  source?: string;
  stale?: boolean;
  [field: string]: unknown;
}

/** An airport's observation and forecast. */
export interface AirportWeather {
  metar: MetarRecord | null;
  taf: TafRecord | null;
}

/** What a subscriber sees of one airport's weather. */
export interface WeatherSnapshot {
  metar: MetarRecord | null;
  taf: TafRecord | null;
  /** Epoch milliseconds of the last successful fetch. */
  updatedAt: number | null;
  loading: boolean;
  error: string | null;
}

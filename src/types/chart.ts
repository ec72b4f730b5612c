/** The five chart categories, in tab order. */
export const CHART_CATEGORIES = ['APT', 'SID', 'STAR', 'APP', 'REF'] as const;

/** A chart's category: the provider's code when it is one of the five, else `REF`. */
export type ChartCategory = (typeof CHART_CATEGORIES)[number];

/** One chart of an airport as the interface holds it. */
export interface ChartRecord {
  /** The provider's chart identifier; the key everywhere. */
  chart_id: string;
  airport_icao: string;
  /** The chart title, often naming the runway (RWY 05L). */
  name: string;
  /** The provider's category code as sent. */
  type: string;
  category: ChartCategory;
  /** A georeference exists, so the chart can be laid on the map. */
  geo_collaborated: boolean;
  /** Procedure identifiers the chart belongs to. */
  recommend_procedures: string[];
  /** Runway identifiers the chart belongs to. */
  recommend_runways: string[];
  /** The provider's address; never used to download. */
  url: string;
  created_at: string;
  /** Where the chart comes from: drawn by the back-end from its navigation data, or a provider's file. */
  source?: ChartSource;
  /** Drawn from the navigation data: not for navigation. */
  generated?: boolean;
  /** The AIRAC cycle of the data the chart was made from, e.g. "2513". */
  airac_cycle?: string;
  /** The date ("YYYY-MM-DD") of the data the chart was made from. */
  revision_date?: string;
}

/** Where a chart comes from. */
export type ChartSource = 'generated' | 'imported';

/** How a chart file is shown. */
export type ChartVariant = 'image' | 'pdf' | 'auto';

/** A chart's short-lived download address. */
export interface ChartFileAddress {
  url: string;
  variant: ChartVariant;
  /** When the address stops being usable (epoch milliseconds). */
  expiresAt: number;
}

/** A downloaded chart file. */
export interface ChartFile {
  blob: Blob;
  variant: ChartVariant;
}

/** A section of the chart list. */
export interface ChartGroup {
  key: string;
  title: string;
  items: ChartRecord[];
}

/**
 * A chart's plan-view georeference: two reference points, south-west and north-east of the
 * reference rectangle, by position and by image pixel (x from the left, y from the top).
 */
// A type rather than an interface, so that it is also a plain record where one is asked for.
export type ChartPlanview = {
  latlng: { lat1: number; lng1: number; lat2: number; lng2: number };
  pixels: { x1: number; y1: number; x2: number; y2: number };
};

/** A chart's georeference as fetched. */
export interface ChartGeoreference {
  planview: ChartPlanview;
}

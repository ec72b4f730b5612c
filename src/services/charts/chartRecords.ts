import { CHART_CATEGORIES, type ChartCategory, type ChartRecord, type ChartSource, type ChartVariant } from '../../types/chart';

type JsonRecord = Record<string, unknown>;
const isRecord = (value: unknown): value is JsonRecord => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The category of a provider code: the upper-cased code when it is one of the five, else `REF`. */
export function chartCategoryOf(type: unknown): ChartCategory {
  const code = typeof type === 'string' ? type.trim().toUpperCase() : '';
  return (CHART_CATEGORIES as readonly string[]).includes(code) ? (code as ChartCategory) : 'REF';
}

/** The variant a MIME type asks for: pdf, image, or `auto` when it says neither. */
export function chartVariantOfMime(mime: unknown): ChartVariant {
  const type = typeof mime === 'string' ? mime.trim().toLowerCase() : '';
  if (type.includes('pdf')) return 'pdf';
  if (type.startsWith('image/')) return 'image';
  return 'auto';
}

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '');
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.map(text).filter((item) => item !== '') : []);

const CHART_SOURCES: readonly ChartSource[] = ['generated', 'imported'];

/** Where a record says it comes from; fields it does not send stay absent. */
function provenance(value: JsonRecord): Pick<ChartRecord, 'source' | 'generated' | 'airac_cycle' | 'revision_date'> {
  const source = text(value.source).trim().toLowerCase();
  const known = (CHART_SOURCES as readonly string[]).includes(source) ? (source as ChartSource) : undefined;
  // A record that only names its source is still labelled: generated is never taken for imported.
  const generated = typeof value.generated === 'boolean' ? value.generated : known === undefined ? undefined : known === 'generated';
  const cycle = text(value.airac_cycle).trim();
  const revision = text(value.revision_date).trim();
  return {
    ...(known ? { source: known } : {}),
    ...(generated === undefined ? {} : { generated }),
    ...(cycle ? { airac_cycle: cycle } : {}),
    ...(revision ? { revision_date: revision } : {}),
  };
}

/** One record from the back-end, or null when it has no chart id to be known by. */
export function normaliseChartRecord(value: unknown): ChartRecord | null {
  if (!isRecord(value)) return null;
  const chartId = text(value.chart_id).trim();
  if (chartId === '') return null;
  return {
    chart_id: chartId,
    airport_icao: text(value.airport_icao).trim().toUpperCase(),
    name: text(value.name),
    type: text(value.type),
    category: chartCategoryOf(value.type),
    geo_collaborated: value.geo_collaborated === true || value.geo_collaborated === 1,
    recommend_procedures: texts(value.recommend_procedures),
    recommend_runways: texts(value.recommend_runways),
    url: text(value.url),
    created_at: text(value.created_at),
    ...provenance(value),
  };
}

/**
 * The chart records of a list answer's `data`: a list of records, an object with a list
 * `charts`, or an object whose values are lists (joined in value order). Anything that is not
 * a record, or has no chart id, is dropped.
 */
export function normaliseChartList(data: unknown): ChartRecord[] {
  let raw: unknown[] = [];
  if (Array.isArray(data)) raw = data;
  else if (isRecord(data)) {
    if (Array.isArray(data.charts)) raw = data.charts;
    else raw = Object.values(data).flatMap((value) => (Array.isArray(value) ? (value as unknown[]) : []));
  }
  return raw.map(normaliseChartRecord).filter((record): record is ChartRecord => record !== null);
}

/** Whether a chart was drawn from the navigation data (and so is not for navigation). */
export function isGeneratedChart(chart: Pick<ChartRecord, 'source' | 'generated'>): boolean {
  return chart.generated === true || chart.source === 'generated';
}

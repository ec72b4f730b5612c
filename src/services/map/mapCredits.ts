import type { AiracCycle } from '../../utils/airac/airacTimeline';
import { airacExpiry } from '../../utils/airac/airacCurrency';
import type { DataSource, DataSourceId } from '../../store/dataSourcesStore';

/** One entry of the map's credit line. */
export interface MapCreditEntry {
  id: DataSourceId;
  /** Locale key of the kind of data ("Navigation data", "Weather", …). */
  kindKey: string;
  /** The source's own name, shown as it stands. */
  name: string;
  /** Locale key that names the source instead (the back-end's own simulated or imported data). */
  nameKey: string | null;
  url: string | null;
  simulated: boolean;
  /** The data's edition (the AIRAC cycle of the navigation data). */
  edition: string | null;
  /** The navigation data's cycle has run out. */
  expired: boolean;
}

/** What decides which sources the map uses right now. */
export interface MapCreditContext {
  trafficShown: boolean;
  radarShown: boolean;
  imageryShown: boolean;
  /** The cycle the back-end's navigation data is built from (null when not known). */
  airacCurrent: Pick<AiracCycle, 'expiry_date'> | null;
  now: Date;
}

/** The kinds in the order the credit line names them. */
const ORDER: readonly DataSourceId[] = ['navdata', 'airports', 'basemap', 'shoreline', 'weather', 'radar', 'traffic', 'imagery'];

function inUse(id: DataSourceId, context: MapCreditContext): boolean {
  switch (id) {
    case 'radar':
      return context.radarShown;
    case 'traffic':
      return context.trafficShown;
    case 'imagery':
      return context.imageryShown;
    default:
      return true;
  }
}

/** Only links the browser may follow as plain web links are kept. */
function webUrl(url: string | null): string | null {
  if (!url) return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' || parsed.protocol === 'http:' ? parsed.href : null;
  } catch {
    return null;
  }
}

/**
 * The credit line's entries: each source the map uses now (the data under the map always, the
 * radar, traffic and imagery only while they are drawn), with simulated data marked and the
 * navigation data's edition, marked when its cycle has expired.
 */
export function buildMapCredits(sources: readonly DataSource[], context: MapCreditContext): MapCreditEntry[] {
  const navdataExpired = context.airacCurrent ? airacExpiry(context.airacCurrent, context.now).expired : false;
  return ORDER.flatMap((id) =>
    sources
      .filter((source) => source.id === id && inUse(id, context))
      .map((source) => ({
        id,
        kindKey: `enroute.credits.kind.${id}`,
        name: source.name,
        nameKey: source.nameKey,
        url: webUrl(source.url),
        simulated: source.mode === 'simulated',
        edition: source.edition,
        expired: id === 'navdata' && navdataExpired,
      })),
  );
}

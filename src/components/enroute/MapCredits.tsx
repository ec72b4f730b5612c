import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useIsTabletUp } from '../../hooks/useMediaQuery';
import { useMapToolStates } from '../../hooks/map/useMapToolStates';
import { useTranslation } from '../../i18n';
import { buildMapCredits } from '../../services/map/mapCredits';
import { isLayerGroupVisible } from '../../services/map/mapLayerVisibility';
import { airacCacheStore } from '../../store/airacCacheStore';
import { useStore } from '../../store/createStore';
import { dataSourcesStore } from '../../store/dataSourcesStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';

/** How often "today" is looked at again, so that a cycle running out while open is marked. */
const TODAY_REFRESH_MS = 60 * 60 * 1000;

function useNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), TODAY_REFRESH_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

/** The credit entries of the sources in use, or the loading or failure text; null when there is nothing to name. */
export function MapCreditLine() {
  const { t } = useTranslation();
  const sources = useStore(dataSourcesStore, (state) => state.sources);
  const failed = useStore(dataSourcesStore, (state) => state.failed);
  const fetched = useStore(dataSourcesStore, (state) => state.fetched);
  const airacCurrent = useStore(airacCacheStore, (state) => state.current);
  const imageryShown = useStore(enrouteMapStore, (state) =>
    isLayerGroupVisible('satellite_imagery', state.preset, state.overrides, state.unavailableGroups),
  );
  const tools = useMapToolStates();
  const now = useNow();
  const entries = useMemo(
    () => buildMapCredits(sources, { trafficShown: tools.traffic.on, radarShown: tools.radar.on, imageryShown, airacCurrent, now }),
    [sources, tools.traffic.on, tools.radar.on, imageryShown, airacCurrent, now],
  );

  let body: ReactNode = null;
  if (entries.length > 0) {
    body = entries.map((entry) => (
      <span key={`${entry.id}-${entry.name}`} className="nv-map-credits__entry" data-nv-credit={entry.id}>
        <span className="nv-map-credits__kind">{t(entry.kindKey)}</span>{' '}
        {entry.url ? (
          <a href={entry.url} target="_blank" rel="noreferrer noopener">
            {entry.nameKey ? t(entry.nameKey) : entry.name}
          </a>
        ) : (
          <span>{entry.nameKey ? t(entry.nameKey) : entry.name}</span>
        )}
        {entry.id === 'navdata' && entry.edition ? (
          <span className="nv-map-credits__edition">
            {' '}
            {/^airac/i.test(entry.edition) ? entry.edition : t('enroute.credits.cycle', { edition: entry.edition })}
          </span>
        ) : null}
        {entry.simulated ? <span className="nv-map-credits__flag">{t('enroute.credits.simulated')}</span> : null}
        {entry.expired ? (
          <span className="nv-map-credits__flag" data-tone="warn">
            {t('enroute.credits.expired')}
          </span>
        ) : null}
      </span>
    ));
  } else if (failed) body = <span>{t('enroute.credits.failed')}</span>;
  else if (!fetched) body = <span>{t('enroute.credits.loading')}</span>;
  if (!body) return null;
  return (
    <div className="nv-map-credits__line" role="contentinfo" aria-label={t('enroute.credits.label')} data-nv-map-credit-line>
      {body}
    </div>
  );
}

/**
 * The map's credit line at the bottom right of tablet and wider screens: each data source in
 * use with its kind, its own name (linked to its site), "simulated" where the back-end
 * simulates the data, and the navigation data's cycle, marked when it has expired. On phones
 * the bottom edge belongs to the navigation dock: the line is folded into the map's More sheet.
 */
export function MapCredits() {
  const isTabletUp = useIsTabletUp();
  if (!isTabletUp) return null;
  return (
    <div className="nv-map-credits" data-nv-map-credits>
      <MapCreditLine />
    </div>
  );
}

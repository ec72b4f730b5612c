import { useTranslation } from '../../i18n';
import { useStore } from '../../store/createStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';

/** While Satellite is chosen without an imagery service: a note that the vector base stands in. */
export function SatelliteFallbackNote() {
  const { t } = useTranslation();
  const shown = useStore(
    enrouteMapStore,
    (state) => state.mapStyleLoaded && state.preset === 'satellite' && state.unavailableGroups.satellite_imagery !== undefined,
  );
  if (!shown) return null;
  return (
    <div className="nv-map-note nv-map-glass" role="status" data-nv-satellite-fallback>
      {t('enroute.availability.satelliteFallback')}
    </div>
  );
}

import { MAP_PRESETS, MAP_PRESET_KEYS, type MapPresetKey } from '../../../configs/map/enrouteMapLayers';
import { useTranslation } from '../../../i18n';
import { hasLayerCustomisations } from '../../../services/map/mapLayerVisibility';
import { useStore } from '../../../store/createStore';
import { enrouteMapStore } from '../../../store/enrouteMapStore';
import { MapCheckItem } from './MapLayerMenuList';

/** The six presets and, once the user changed anything, the reset. */
export function MapPresetList({ onChosen }: { onChosen: () => void }) {
  const { t } = useTranslation();
  const preset = useStore(enrouteMapStore, (state) => state.preset);
  const imageryMissing = useStore(enrouteMapStore, (state) => state.unavailableGroups.satellite_imagery !== undefined);
  const customised = useStore(enrouteMapStore, (state) =>
    hasLayerCustomisations(state.overrides, state.airwayBand, state.airportCategories),
  );
  const choose = (key: MapPresetKey) => {
    enrouteMapStore.getState().setPreset(key);
    onChosen();
  };
  return (
    <div className="nv-map-menu__list">
      {MAP_PRESET_KEYS.map((key) => (
        <MapCheckItem
          key={key}
          role="menuitemradio"
          label={t(MAP_PRESETS[key].labelKey)}
          description={key === 'satellite' && imageryMissing ? t('enroute.availability.satelliteNotConfigured') : undefined}
          checked={preset === key}
          onToggle={() => choose(key)}
          testId={`preset:${key}`}
        />
      ))}
      {customised ? (
        <button
          type="button"
          role="menuitem"
          className="nv-map-menu__reset"
          onClick={() => enrouteMapStore.getState().resetOverrides()}
          data-nv-map-menu-item="reset-overrides"
        >
          {t('enroute.layers.resetOverrides')}
        </button>
      ) : null}
    </div>
  );
}

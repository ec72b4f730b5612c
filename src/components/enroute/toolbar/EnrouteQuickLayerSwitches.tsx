import { useState, type ReactNode } from 'react';
import { MAP_PRESETS } from '../../../configs/map/enrouteMapLayers';
import { mapLayerMenu, type MapLayerMenuId } from '../../../configs/map/mapToolbarMenus';
import { useTranslation } from '../../../i18n';
import { useStore } from '../../../store/createStore';
import { enrouteMapStore } from '../../../store/enrouteMapStore';
import { weatherRadarStore } from '../../../store/weatherRadarStore';
import { FloatingPanel } from '../../common/mobile/FloatingPanel/FloatingPanel';
import { MapCheckItem, MapLayerMenuList } from './MapLayerMenuList';
import { MapPresetList } from './MapPresetList';
import { MapToolbarIcon, type MapToolbarIconName } from './MapToolbarIcon';
import './MapToolbar.css';

type QuickSheet = 'preset' | 'airports' | 'airspace' | 'navaids' | 'airways' | 'more';

const QUICK_MENUS: readonly { id: Exclude<QuickSheet, 'preset' | 'more'>; icon: MapToolbarIconName }[] = [
  { id: 'airports', icon: 'airports' },
  { id: 'airspace', icon: 'airspace' },
  { id: 'navaids', icon: 'navaids' },
  { id: 'airways', icon: 'airways' },
];
const MORE_MENUS: readonly MapLayerMenuId[] = ['navaids', 'airways', 'waypoints', 'geo'];
/** The sheet's id in the bottom-sheet stack. */
export const QUICK_LAYER_SHEET_ID = 'enrouteQuickLayersPanel';

function MoreSheet() {
  const { t } = useTranslation();
  const trafficEnabled = useStore(enrouteMapStore, (state) => state.trafficEnabled);
  const atcEnabled = useStore(enrouteMapStore, (state) => state.atcEnabled);
  const measureEnabled = useStore(enrouteMapStore, (state) => state.measureEnabled);
  const radarEnabled = useStore(weatherRadarStore, (state) => state.enabled);
  const map = enrouteMapStore.getState();
  return (
    <>
      {MORE_MENUS.map((id) => (
        <section key={id}>
          <h3 className="nv-quick-sheet__title">{t(mapLayerMenu(id).labelKey)}</h3>
          <MapLayerMenuList menuId={id} />
        </section>
      ))}
      <section>
        <h3 className="nv-quick-sheet__title">{t('enroute.tools.title')}</h3>
        <div className="nv-map-menu__list">
          <MapCheckItem label={t('enroute.tools.traffic')} checked={trafficEnabled} onToggle={map.toggleTrafficEnabled} />
          <MapCheckItem label={t('enroute.tools.wxRadar')} checked={radarEnabled} onToggle={weatherRadarStore.getState().toggleEnabled} />
          <MapCheckItem label={t('enroute.tools.measure')} checked={measureEnabled} onToggle={map.toggleMeasureEnabled} />
          <MapCheckItem label={`${t('enroute.tools.locate')} · ${t('enroute.tools.atc')}`} checked={atcEnabled} onToggle={map.toggleAtcEnabled} />
        </div>
      </section>
      <button type="button" className="nv-map-menu__reset" onClick={map.resetOverrides}>
        {t('enroute.layers.resetDefault')}
      </button>
    </>
  );
}

/** The phone's compact map controls in the navigation dock; each opens its menu as a bottom sheet. */
export function EnrouteQuickLayerSwitches() {
  const { t } = useTranslation();
  const [sheet, setSheet] = useState<QuickSheet | null>(null);
  const preset = useStore(enrouteMapStore, (state) => state.preset);
  const mapTheme = useStore(enrouteMapStore, (state) => state.theme);
  const close = () => setSheet(null);

  let title = '';
  let content: ReactNode = null;
  if (sheet === 'preset') {
    title = t('enroute.mapPresets.title');
    content = <MapPresetList onChosen={close} />;
  } else if (sheet === 'more') {
    title = t('enroute.toolbar.more');
    content = <MoreSheet />;
  } else if (sheet) {
    title = t(mapLayerMenu(sheet).labelKey);
    content = <MapLayerMenuList menuId={sheet} />;
  }

  const button = (id: QuickSheet, icon: MapToolbarIconName, label: string) => (
    <button
      key={id}
      type="button"
      className="nv-quick-layers__button"
      data-active={sheet === id ? 'true' : 'false'}
      onClick={() => setSheet(sheet === id ? null : id)}
      data-nv-quick-layer={id}
    >
      <MapToolbarIcon name={icon} />
      <span>{label}</span>
    </button>
  );

  return (
    <>
      <div className="nv-quick-layers nv-map-glass" role="toolbar" aria-label={t('enroute.toolbar.label')}>
        {button('preset', 'layers', t(MAP_PRESETS[preset].labelKey))}
        {QUICK_MENUS.map((menu) => button(menu.id, menu.icon, t(mapLayerMenu(menu.id).labelKey)))}
        <button
          type="button"
          className="nv-quick-layers__button"
          onClick={() => enrouteMapStore.getState().toggleTheme()}
          aria-label={mapTheme === 'dark' ? t('enroute.mapTheme.switchToDay') : t('enroute.mapTheme.switchToNight')}
          title={mapTheme === 'dark' ? t('enroute.mapTheme.switchToDay') : t('enroute.mapTheme.switchToNight')}
          data-nv-quick-layer="theme"
        >
          <MapToolbarIcon name={mapTheme === 'dark' ? 'sun' : 'moon'} />
          <span aria-hidden="true">{mapTheme === 'dark' ? t('common.day') : t('common.night')}</span>
        </button>
        {button('more', 'more', t('enroute.toolbar.more'))}
      </div>
      <FloatingPanel id={QUICK_LAYER_SHEET_ID} open={sheet !== null} onClose={close} initialSnap="60" layoutKey={sheet ?? ''} label={title} header={<h2 className="nv-quick-sheet__title">{title}</h2>}>
        <div className="nv-quick-sheet">{content}</div>
      </FloatingPanel>
    </>
  );
}

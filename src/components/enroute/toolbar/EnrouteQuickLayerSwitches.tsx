import { useState, type ReactNode } from 'react';
import { MAP_PRESETS } from '../../../configs/map/enrouteMapLayers';
import { mapLayerMenu, type MapLayerMenuId } from '../../../configs/map/mapToolbarMenus';
import { useMapToolStates } from '../../../hooks/map/useMapToolStates';
import { useTranslation } from '../../../i18n';
import { useStore } from '../../../store/createStore';
import { enrouteMapStore } from '../../../store/enrouteMapStore';
import { weatherRadarStore } from '../../../store/weatherRadarStore';
import { FloatingPanel } from '../../common/mobile/FloatingPanel/FloatingPanel';
import { MapCreditLine } from '../MapCredits';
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
  const tools = useMapToolStates();
  const atcEnabled = useStore(enrouteMapStore, (state) => state.atcEnabled);
  const measureEnabled = useStore(enrouteMapStore, (state) => state.measureEnabled);
  const map = enrouteMapStore.getState();
  const notConfigured = t('enroute.availability.notConfigured');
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
          <MapCheckItem
            label={t('enroute.tools.traffic')}
            checked={tools.traffic.on}
            onToggle={map.toggleTrafficEnabled}
            testId="tool:traffic"
            unavailableText={tools.traffic.available ? undefined : notConfigured}
          />
          <MapCheckItem
            label={t('enroute.tools.wxRadar')}
            checked={tools.radar.on}
            onToggle={weatherRadarStore.getState().toggleEnabled}
            testId="tool:radar"
            unavailableText={tools.radar.available ? undefined : notConfigured}
          />
          <MapCheckItem label={t('enroute.tools.measure')} checked={measureEnabled} onToggle={map.toggleMeasureEnabled} testId="tool:measure" />
          <MapCheckItem label={`${t('enroute.tools.locate')} · ${t('enroute.tools.atc')}`} checked={atcEnabled} onToggle={map.toggleAtcEnabled} />
        </div>
      </section>
      <button type="button" className="nv-map-menu__reset" onClick={map.resetOverrides}>
        {t('enroute.layers.resetDefault')}
      </button>
      <section className="nv-quick-sheet__credits">
        <h3 className="nv-quick-sheet__title">{t('enroute.credits.label')}</h3>
        <MapCreditLine />
      </section>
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

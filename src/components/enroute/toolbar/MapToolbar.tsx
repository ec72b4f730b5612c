import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode, type WheelEvent } from 'react';
import { MAP_PRESETS } from '../../../configs/map/enrouteMapLayers';
import { MAP_LAYER_MENUS, type MapLayerMenuId } from '../../../configs/map/mapToolbarMenus';
import { useMapToolStates } from '../../../hooks/map/useMapToolStates';
import { useLeftContentLayout } from '../../../hooks/useLeftContentLayout';
import { useTranslation } from '../../../i18n';
import { useStore } from '../../../store/createStore';
import { enrouteMapStore } from '../../../store/enrouteMapStore';
import { weatherRadarStore } from '../../../store/weatherRadarStore';
import { MapCheckItem, MapLayerMenuList } from './MapLayerMenuList';
import { MapPresetList } from './MapPresetList';
import { MapToolbarIcon, type MapToolbarIconName } from './MapToolbarIcon';
import { toolbarFrame, type MapToolbarLayout } from './mapToolbarLayout';
import './MapToolbar.css';

type OpenMenu = 'preset' | MapLayerMenuId | 'locate';

const MENU_ICONS: Record<MapLayerMenuId, MapToolbarIconName> = {
  airports: 'airports',
  airspace: 'airspace',
  navaids: 'navaids',
  airways: 'airways',
  waypoints: 'waypoints',
  geo: 'geo',
};

/** Pointer travel that turns a press into a drag of the bar's content. */
const DRAG_THRESHOLD_PX = 4;

function useViewportWidth(): number {
  const [width, setWidth] = useState(() => (typeof window === 'undefined' ? 1280 : window.innerWidth));
  useEffect(() => {
    const update = () => setWidth(window.innerWidth);
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return width;
}

function ToolbarButton({
  icon,
  label,
  layout,
  pressed,
  expanded,
  showLabel,
  onClick,
  testId,
  buttonRef,
  unavailableText,
}: {
  icon: MapToolbarIconName;
  label: string;
  layout: MapToolbarLayout;
  pressed?: boolean;
  expanded?: boolean;
  showLabel: boolean;
  onClick: (button: HTMLButtonElement) => void;
  testId: string;
  buttonRef?: (element: HTMLButtonElement | null) => void;
  /** Set when the tool has nothing to draw: the button is off and disabled, and says why. */
  unavailableText?: string;
}) {
  const unavailable = unavailableText !== undefined;
  const title = unavailable ? `${label}: ${unavailableText}` : showLabel ? undefined : label;
  return (
    <button
      type="button"
      ref={buttonRef}
      className="nv-map-toolbar__button"
      data-layout={layout}
      data-active={!unavailable && (pressed || expanded) ? 'true' : 'false'}
      data-unavailable={unavailable ? 'true' : undefined}
      disabled={unavailable}
      aria-pressed={pressed === undefined ? undefined : pressed && !unavailable}
      aria-expanded={expanded}
      aria-haspopup={expanded === undefined ? undefined : 'menu'}
      aria-label={showLabel && !unavailable ? undefined : title}
      title={title}
      data-nv-map-toolbar={testId}
      onClick={(event) => onClick(event.currentTarget)}
    >
      <MapToolbarIcon name={icon} />
      {showLabel ? <span className="nv-map-toolbar__label">{label}</span> : null}
    </button>
  );
}

/** The floating map toolbar of tablet and wider screens: preset, layer menus and tools. */
export function MapToolbar() {
  const { t } = useTranslation();
  const layoutFigures = useLeftContentLayout();
  const viewportWidth = useViewportWidth();
  const frame = toolbarFrame(viewportWidth, layoutFigures.overlayLeftInsetPx, layoutFigures.isTabletUp);
  const preset = useStore(enrouteMapStore, (state) => state.preset);
  const tools = useMapToolStates();
  const atcEnabled = useStore(enrouteMapStore, (state) => state.atcEnabled);
  const measureEnabled = useStore(enrouteMapStore, (state) => state.measureEnabled);
  const notConfigured = t('enroute.availability.notConfigured');
  const [openMenu, setOpenMenu] = useState<OpenMenu | null>(null);
  const [menuLeft, setMenuLeft] = useState(0);
  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const drag = useRef<{ x: number; scrollLeft: number; moved: boolean; pointerId: number } | null>(null);
  const suppressClick = useRef(false);

  useEffect(() => {
    if (!openMenu) return;
    const onPress = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpenMenu(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpenMenu(null);
    };
    document.addEventListener('pointerdown', onPress, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPress, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [openMenu]);

  const toggleMenu = (menu: OpenMenu, button: HTMLButtonElement) => {
    if (suppressClick.current) return;
    const root = rootRef.current?.getBoundingClientRect();
    const rect = button.getBoundingClientRect();
    setMenuLeft(root ? Math.max(0, rect.left - root.left) : 0);
    setOpenMenu((current) => (current === menu ? null : menu));
  };
  const runTool = (action: () => void) => () => {
    if (!suppressClick.current) action();
  };

  const onWheel = (event: WheelEvent<HTMLDivElement>) => {
    const scroller = scrollRef.current;
    if (!scroller || scroller.scrollWidth <= scroller.clientWidth) return;
    scroller.scrollLeft += event.deltaY !== 0 ? event.deltaY : event.deltaX;
  };
  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    const scroller = scrollRef.current;
    suppressClick.current = false;
    if (!scroller || scroller.scrollWidth <= scroller.clientWidth || event.pointerType === 'touch') return;
    drag.current = { x: event.clientX, scrollLeft: scroller.scrollLeft, moved: false, pointerId: event.pointerId };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    const scroller = scrollRef.current;
    if (!state || !scroller || state.pointerId !== event.pointerId) return;
    const dx = event.clientX - state.x;
    if (!state.moved && Math.abs(dx) < DRAG_THRESHOLD_PX) return;
    state.moved = true;
    scroller.scrollLeft = state.scrollLeft - dx;
  };
  const onPointerUp = () => {
    suppressClick.current = drag.current?.moved === true;
    drag.current = null;
  };

  const showLabels = frame.layout === 'full';
  const presetLabel = t(MAP_PRESETS[preset].labelKey);

  let menuContent: ReactNode = null;
  if (openMenu === 'preset') menuContent = <MapPresetList onChosen={() => setOpenMenu(null)} />;
  else if (openMenu === 'locate') {
    menuContent = (
      <div className="nv-map-menu__list">
        <MapCheckItem
          label={t('enroute.tools.traffic')}
          checked={tools.traffic.on}
          onToggle={enrouteMapStore.getState().toggleTrafficEnabled}
          testId="locate:traffic"
          unavailableText={tools.traffic.available ? undefined : notConfigured}
        />
        <MapCheckItem label={t('enroute.tools.atc')} checked={atcEnabled} onToggle={enrouteMapStore.getState().toggleAtcEnabled} testId="locate:atc" />
      </div>
    );
  } else if (openMenu) menuContent = <MapLayerMenuList menuId={openMenu} />;

  return (
    <div
      ref={rootRef}
      className="nv-map-toolbar"
      style={{ left: frame.left, width: frame.roomWidth }}
      role="toolbar"
      aria-label={t('enroute.toolbar.label')}
      data-layout={frame.layout}
      data-nv-map-toolbar-root
    >
      {openMenu ? (
        <div className="nv-map-toolbar__menu nv-map-glass" role="menu" style={{ left: menuLeft }} data-nv-map-menu={openMenu}>
          {menuContent}
        </div>
      ) : null}
      <div className="nv-map-toolbar__bar nv-map-glass" style={{ maxWidth: frame.maxWidth }}>
        <div
          ref={scrollRef}
          className="nv-map-toolbar__scroll"
          onWheel={onWheel}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerUp}
        >
          <ToolbarButton
            icon="layers"
            label={presetLabel}
            layout={frame.layout}
            showLabel={frame.layout !== 'icon'}
            expanded={openMenu === 'preset'}
            onClick={(button) => toggleMenu('preset', button)}
            testId="preset"
          />
          <span className="nv-map-toolbar__divider" aria-hidden="true" />
          {MAP_LAYER_MENUS.map((menu) => (
            <ToolbarButton
              key={menu.id}
              icon={MENU_ICONS[menu.id]}
              label={t(menu.labelKey)}
              layout={frame.layout}
              showLabel={showLabels}
              expanded={openMenu === menu.id}
              onClick={(button) => toggleMenu(menu.id, button)}
              testId={`menu:${menu.id}`}
            />
          ))}
          <span className="nv-map-toolbar__divider" aria-hidden="true" />
          <ToolbarButton
            icon="traffic"
            label={t('enroute.tools.traffic')}
            layout={frame.layout}
            showLabel={showLabels}
            pressed={tools.traffic.on}
            onClick={runTool(enrouteMapStore.getState().toggleTrafficEnabled)}
            testId="tool:traffic"
            unavailableText={tools.traffic.available ? undefined : notConfigured}
          />
          <ToolbarButton
            icon="radar"
            label={t('enroute.tools.wxRadar')}
            layout={frame.layout}
            showLabel={showLabels}
            pressed={tools.radar.on}
            onClick={runTool(weatherRadarStore.getState().toggleEnabled)}
            testId="tool:radar"
            unavailableText={tools.radar.available ? undefined : notConfigured}
          />
          <ToolbarButton
            icon="measure"
            label={t('enroute.tools.measure')}
            layout={frame.layout}
            showLabel={showLabels}
            pressed={measureEnabled}
            onClick={runTool(enrouteMapStore.getState().toggleMeasureEnabled)}
            testId="tool:measure"
          />
          <ToolbarButton
            icon="locate"
            label={t('enroute.tools.locate')}
            layout={frame.layout}
            showLabel={showLabels}
            expanded={openMenu === 'locate'}
            onClick={(button) => toggleMenu('locate', button)}
            testId="tool:locate"
          />
        </div>
      </div>
    </div>
  );
}

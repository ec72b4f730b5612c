import type { ComponentType } from 'react';
import { useNavdataLoader } from '../../hooks/navdata/useNavdataLoader';
import { useIsTabletUp } from '../../hooks/useMediaQuery';
import { appInitStore } from '../../store/appInitStore';
import { useStore } from '../../store/createStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { EnrouteBaseMap } from './map/EnrouteBaseMap';
import { NorthResetButton } from './NorthResetButton';
import { MapToolbar } from './toolbar/MapToolbar';
import './EnrouteMapHost.css';

/**
 * Overlays drawn once the style is loaded, back to front: procedures, traffic and own aircraft,
 * ATC sectors. Each overlay adds its sources and layers through the map layer host.
 */
export const ENROUTE_STYLE_OVERLAYS: readonly ComponentType[] = [];
/** Overlays above the north-reset button: search results and measuring, flight path and route preview, the quick-flight bar. */
export const ENROUTE_UPPER_OVERLAYS: readonly ComponentType[] = [];
/** Controls above the toolbar: weather overlay controls, georeferenced charts and the pinboard. */
export const ENROUTE_TOP_OVERLAYS: readonly ComponentType[] = [];

function Overlays({ list }: { list: readonly ComponentType[] }) {
  return (
    <>
      {list.map((Overlay, index) => (
        <Overlay key={Overlay.displayName ?? Overlay.name ?? index} />
      ))}
    </>
  );
}

/** The enroute screen: the navigation-data loader, the base map under everything, and the map's controls. */
export function EnrouteMapHost() {
  useNavdataLoader();
  const styleLoaded = useStore(enrouteMapStore, (state) => state.mapStyleLoaded);
  const signedIn = useStore(appInitStore, (state) => state.renderMode === 'app');
  const isTabletUp = useIsTabletUp();
  return (
    <>
      <EnrouteBaseMap />
      {styleLoaded ? <Overlays list={ENROUTE_STYLE_OVERLAYS} /> : null}
      {signedIn ? <NorthResetButton /> : null}
      <Overlays list={ENROUTE_UPPER_OVERLAYS} />
      {signedIn && isTabletUp ? <MapToolbar /> : null}
      <Overlays list={ENROUTE_TOP_OVERLAYS} />
    </>
  );
}

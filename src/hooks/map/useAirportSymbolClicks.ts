import type { MapLayerMouseEvent } from 'maplibre-gl';
import { useEffect } from 'react';
import { AIRPORT_LAYER_ID } from '../../configs/map/enrouteMapLayers';
import { airportIdentOfFeature, openAirportFromMap } from '../../services/airport/airportFromMap';
import { isAbortError } from '../../services/api/apiService';
import { useStore } from '../../store/createStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { setMapCursor } from '../../utils/map/mapLayerOps';
import { usePrimaryPanelCoordinatorInstance } from '../panels/usePrimaryPanelCoordinator';
import { useIsTabletUp } from '../useMediaQuery';

/**
 * Clicking an airport symbol opens the airports panel on that airport's detail view; the
 * pointer turns into a hand over a symbol. Nothing of this while measuring (clicks add points).
 */
export function useAirportSymbolClicks(): void {
  const map = useStore(enrouteMapStore, (state) => state.map);
  const styleLoaded = useStore(enrouteMapStore, (state) => state.mapStyleLoaded);
  const measuring = useStore(enrouteMapStore, (state) => state.measureEnabled);
  const coordinator = usePrimaryPanelCoordinatorInstance();
  const isTabletUp = useIsTabletUp();

  useEffect(() => {
    if (!map || !styleLoaded || measuring) return;
    let controller: AbortController | null = null;
    const onClick = (event: MapLayerMouseEvent) => {
      const ident = airportIdentOfFeature(event.features?.[0]?.properties);
      if (!ident) return;
      controller?.abort();
      const current = new AbortController();
      controller = current;
      const point = { x: event.point.x, y: event.point.y };
      openAirportFromMap(ident, current.signal, () => coordinator.openPanel('airports', isTabletUp)).then(
        () => undefined,
        (error: unknown) => {
          if (isAbortError(error) || current.signal.aborted) return;
          console.warn('[enrouteMap] airport open failed:', error instanceof Error ? error.message : error);
          enrouteMapStore.getState().showMapNotice({ kind: 'airportOpenFailed', ...point, subject: ident });
        },
      );
    };
    const onEnter = () => setMapCursor(map, 'pointer');
    const onLeave = () => setMapCursor(map, '');
    map.on('click', AIRPORT_LAYER_ID, onClick);
    map.on('mouseenter', AIRPORT_LAYER_ID, onEnter);
    map.on('mouseleave', AIRPORT_LAYER_ID, onLeave);
    return () => {
      controller?.abort();
      map.off('click', AIRPORT_LAYER_ID, onClick);
      map.off('mouseenter', AIRPORT_LAYER_ID, onEnter);
      map.off('mouseleave', AIRPORT_LAYER_ID, onLeave);
      setMapCursor(map, '');
    };
  }, [map, styleLoaded, measuring, coordinator, isTabletUp]);
}

import type { Map as MapLibreMap, MapMouseEvent } from 'maplibre-gl';
import { useEffect, useMemo, useState } from 'react';
import { AIRPORT_LAYER_ID } from '../../configs/map/enrouteMapLayers';
import { MEASURE_LABEL_COLOURS, MEASURE_LABEL_LAYER_IDS, MEASURE_SOURCE_ID, measureLayers } from '../../configs/map/measureLayers';
import { useMapLayerHost } from '../../hooks/map/useMapLayerHost';
import { useTranslation } from '../../i18n';
import { useStore } from '../../store/createStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { setMapCursor } from '../../utils/map/mapLayerOps';
import { measureFeatures, type MeasurePoint } from '../../utils/map/measureGeometry';

/** Labels fall back to this when the served style names no font of its own. */
const FALLBACK_FONTS = ['DejaVu Sans Bold'];

/** The font stack of the served style's airport labels, so that the glyphs exist. */
function styleFonts(map: MapLibreMap): readonly string[] {
  try {
    const fonts: unknown = map.getLayoutProperty(AIRPORT_LAYER_ID, 'text-font');
    if (Array.isArray(fonts) && fonts.every((font) => typeof font === 'string') && fonts.length > 0) return fonts;
  } catch {
    // No such layer: the fallback.
  }
  return FALLBACK_FONTS;
}

function ActiveMeasure({ map, styleLoaded }: { map: MapLibreMap; styleLoaded: boolean }) {
  const { t } = useTranslation();
  const theme = useStore(enrouteMapStore, (state) => state.theme);
  const [points, setPoints] = useState<readonly MeasurePoint[]>([]);
  const totalWord = t('enroute.measure.total');
  const data = useMemo(() => measureFeatures(points, totalWord), [points, totalWord]);
  // The layers are built once per map; a theme switch recolours them in place (below).
  const layers = useMemo(() => (target: MapLibreMap) => measureLayers(enrouteMapStore.getState().theme, styleFonts(target)), []);
  useMapLayerHost(map, styleLoaded, MEASURE_SOURCE_ID, layers, data);

  useEffect(() => {
    const onClick = (event: MapMouseEvent) => setPoints((current) => [...current, [event.lngLat.lng, event.lngLat.lat]]);
    map.on('click', onClick);
    setMapCursor(map, 'crosshair');
    return () => {
      map.off('click', onClick);
      setMapCursor(map, '');
    };
  }, [map]);

  useEffect(() => {
    const colours = MEASURE_LABEL_COLOURS[theme];
    for (const id of MEASURE_LABEL_LAYER_IDS) {
      try {
        if (!map.getLayer(id)) continue;
        map.setPaintProperty(id, 'text-color', colours.text);
        map.setPaintProperty(id, 'text-halo-color', colours.halo);
      } catch {
        // The map is going away.
      }
    }
  }, [map, theme]);

  return (
    <div className="nv-map-note nv-map-glass" role="status" data-nv-measure-hint>
      {t('enroute.measure.hint')}
    </div>
  );
}

/**
 * The measuring tool: while switched on, each map click adds a point and the line, segment and
 * total labels follow; switched off, the drawing and its points are gone.
 */
export function MeasureMapHost() {
  const map = useStore(enrouteMapStore, (state) => state.map);
  const styleLoaded = useStore(enrouteMapStore, (state) => state.mapStyleLoaded);
  const enabled = useStore(enrouteMapStore, (state) => state.measureEnabled);
  if (!enabled || !map) return null;
  return <ActiveMeasure map={map} styleLoaded={styleLoaded} />;
}

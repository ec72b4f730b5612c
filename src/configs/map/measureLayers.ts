import type { AddLayerObject } from 'maplibre-gl';
import type { AppTheme } from '../../types/theme';

/** The measuring overlay's source. */
export const MEASURE_SOURCE_ID = 'nv-measure-points';
/** Its two label layers, recoloured in place on a theme switch. */
export const MEASURE_LABEL_LAYER_IDS = ['nv-measure-seg-label', 'nv-measure-total-label'] as const;

const LINE_COLOUR = '#2563eb';

/** The label colours by map theme. */
export const MEASURE_LABEL_COLOURS: Readonly<Record<AppTheme, { text: string; halo: string }>> = {
  dark: { text: '#e2e8f0', halo: '#1e293b' },
  light: { text: '#1e293b', halo: '#ffffff' },
};

/** The measuring overlay's layers, back to front; labels in `fonts` (the served style's own). */
export function measureLayers(theme: AppTheme, fonts: readonly string[]): AddLayerObject[] {
  const colours = MEASURE_LABEL_COLOURS[theme];
  const label = (id: string, filter: string, size: number, spacing: number, anchor: 'top' | 'bottom', dy: number): AddLayerObject => ({
    id,
    type: 'symbol',
    source: MEASURE_SOURCE_ID,
    filter: ['==', ['get', filter], true],
    layout: {
      'text-field': ['get', 'label'],
      'text-font': [...fonts],
      'text-size': size,
      'text-letter-spacing': spacing,
      // One line: the renderer would otherwise wrap the label at its spaces.
      'text-max-width': 60,
      'text-anchor': anchor,
      'text-offset': [0, dy],
      'text-allow-overlap': true,
      'text-ignore-placement': true,
    },
    paint: { 'text-color': colours.text, 'text-halo-color': colours.halo, 'text-halo-width': 3 },
  });
  const lineFilter: ['==', ['geometry-type'], 'LineString'] = ['==', ['geometry-type'], 'LineString'];
  return [
    { id: 'nv-measure-line-glow', type: 'line', source: MEASURE_SOURCE_ID, filter: lineFilter, paint: { 'line-color': LINE_COLOUR, 'line-width': 8, 'line-opacity': 0.12, 'line-blur': 3 } },
    { id: 'nv-measure-line-main', type: 'line', source: MEASURE_SOURCE_ID, filter: lineFilter, paint: { 'line-color': LINE_COLOUR, 'line-width': 2.5, 'line-opacity': 0.9 } },
    {
      id: 'nv-measure-vertex-ring',
      type: 'circle',
      source: MEASURE_SOURCE_ID,
      filter: ['==', ['get', 'isVertex'], true],
      paint: { 'circle-radius': 5, 'circle-color': '#ffffff', 'circle-stroke-width': 2.5, 'circle-stroke-color': LINE_COLOUR },
    },
    {
      id: 'nv-measure-vertex-dot',
      type: 'circle',
      source: MEASURE_SOURCE_ID,
      filter: ['==', ['get', 'isVertex'], true],
      paint: { 'circle-radius': 2, 'circle-color': LINE_COLOUR },
    },
    label(MEASURE_LABEL_LAYER_IDS[0], 'isSeg', 10, 0.02, 'bottom', -2.5),
    label(MEASURE_LABEL_LAYER_IDS[1], 'isTotal', 11, 0.04, 'top', 2.5),
  ];
}

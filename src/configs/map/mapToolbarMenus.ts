import type { AirportCategory, AirwayBand } from '../../types/enrouteMap';
import type { LayerGroupKey } from './enrouteMapLayers';

/** One entry of a layer menu. */
export type MapMenuItem =
  | { kind: 'group'; group: LayerGroupKey; labelKey: string; descriptionKey?: string }
  | { kind: 'category'; category: AirportCategory; labelKey: string }
  | { kind: 'allCategories'; labelKey: string }
  | { kind: 'band'; band: AirwayBand; labelKey: string }
  | { kind: 'heading'; labelKey: string };

/** The six layer menus. */
export type MapLayerMenuId = 'airports' | 'airspace' | 'navaids' | 'airways' | 'waypoints' | 'geo';

/** A layer menu: its button and its entries. */
export interface MapLayerMenu {
  id: MapLayerMenuId;
  labelKey: string;
  items: readonly MapMenuItem[];
}

/** The layer menus in toolbar order. */
export const MAP_LAYER_MENUS: readonly MapLayerMenu[] = [
  {
    id: 'airports',
    labelKey: 'enroute.layerMenus.airports',
    items: [
      { kind: 'group', group: 'airports', labelKey: 'enroute.layerMenus.showAirports' },
      { kind: 'category', category: 'ifr', labelKey: 'enroute.layerMenus.ifr' },
      { kind: 'category', category: 'vfr', labelKey: 'enroute.layerMenus.vfr' },
      { kind: 'category', category: 'water', labelKey: 'enroute.layerMenus.waterAirport' },
      { kind: 'allCategories', labelKey: 'enroute.layerMenus.selectAll' },
      { kind: 'group', group: 'amm', labelKey: 'enroute.layerMenus.amm', descriptionKey: 'enroute.layerMenus.movementArea' },
    ],
  },
  {
    id: 'airspace',
    labelKey: 'enroute.layerMenus.airspace',
    items: [
      { kind: 'group', group: 'airspace_controlled', labelKey: 'enroute.layerMenus.controlledAirspace' },
      { kind: 'group', group: 'airspace_restrictive', labelKey: 'enroute.layerMenus.restrictiveAirspace' },
      { kind: 'group', group: 'airspace_fir_uir', labelKey: 'enroute.layerMenus.firUir' },
    ],
  },
  {
    id: 'navaids',
    labelKey: 'enroute.layerMenus.navaids',
    items: [
      { kind: 'group', group: 'nav_vor', labelKey: 'enroute.layerMenus.vor' },
      { kind: 'group', group: 'nav_ndb_terminal', labelKey: 'enroute.layerMenus.terminalNdb' },
      { kind: 'group', group: 'nav_ndb_enroute', labelKey: 'enroute.layerMenus.enrouteNdb' },
    ],
  },
  {
    id: 'airways',
    labelKey: 'enroute.layerMenus.airways',
    items: [
      { kind: 'group', group: 'airways', labelKey: 'enroute.layerMenus.airwayDisplay' },
      { kind: 'heading', labelKey: 'enroute.layerMenus.airwayHeight' },
      { kind: 'band', band: 'preset', labelKey: 'enroute.airwayBand.preset' },
      { kind: 'band', band: 'ifr_high', labelKey: 'enroute.airwayBand.ifrHigh' },
      { kind: 'band', band: 'ifr_low', labelKey: 'enroute.airwayBand.ifrLow' },
      { kind: 'band', band: 'all', labelKey: 'enroute.airwayBand.all' },
    ],
  },
  {
    id: 'waypoints',
    labelKey: 'enroute.layerMenus.waypoints',
    items: [
      { kind: 'group', group: 'waypoints_enroute', labelKey: 'enroute.layerMenus.enrouteWaypoints' },
      { kind: 'group', group: 'waypoints_terminal', labelKey: 'enroute.layerMenus.terminalWaypoints' },
    ],
  },
  {
    id: 'geo',
    labelKey: 'enroute.layerMenus.geo',
    items: [
      { kind: 'group', group: 'grid_mora', labelKey: 'enroute.layerMenus.gridMora' },
      { kind: 'heading', labelKey: 'enroute.layerMenus.geographyBasemap' },
      { kind: 'group', group: 'base_roads', labelKey: 'enroute.layerMenus.roadNetwork' },
      { kind: 'group', group: 'base_hydro_extended', labelKey: 'enroute.layerMenus.terrain' },
      { kind: 'group', group: 'base_labels_roads', labelKey: 'enroute.layerMenus.roadLabels' },
      { kind: 'group', group: 'base_labels_places', labelKey: 'enroute.layerMenus.placeLabels' },
    ],
  },
];

/** A layer menu by id. */
export function mapLayerMenu(id: MapLayerMenuId): MapLayerMenu {
  const menu = MAP_LAYER_MENUS.find((entry) => entry.id === id);
  if (!menu) throw new Error(`Missing map layer menu: ${id}`);
  return menu;
}

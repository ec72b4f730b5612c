import type { LayerGroupKey } from '../configs/map/enrouteMapLayers';

/** The user's per-group visibility choices. */
export type LayerGroupOverrides = Partial<Record<LayerGroupKey, boolean>>;

/** Which airport kinds the airport layer shows. */
export interface AirportCategories {
  ifr: boolean;
  vfr: boolean;
  water: boolean;
}

/** A single airport category. */
export type AirportCategory = keyof AirportCategories;

/** The airway altitude band the user picked. */
export type AirwayBand = 'preset' | 'ifr_high' | 'ifr_low' | 'all';

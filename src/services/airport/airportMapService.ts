import { enrouteMapStore } from '../../store/enrouteMapStore';
import type { AirportRecord } from '../../types/airport';

/** Zoom of the map when it shows an airport's reference point. */
const AIRPORT_ZOOM = 12;

/**
 * Flies the enroute map to the airport's reference point. Nothing happens when a coordinate is
 * not a finite number or there is no map; answers whether the map moved.
 */
export function locateAirportReferencePoint(airport: AirportRecord | null | undefined): boolean {
  const latitude = airport?.airport_ref_latitude;
  const longitude = airport?.airport_ref_longitude;
  if (typeof latitude !== 'number' || !Number.isFinite(latitude) || typeof longitude !== 'number' || !Number.isFinite(longitude)) return false;
  const map = enrouteMapStore.getState().map;
  if (!map) return false;
  map.flyTo({ center: [longitude, latitude], zoom: AIRPORT_ZOOM, essential: true });
  return true;
}

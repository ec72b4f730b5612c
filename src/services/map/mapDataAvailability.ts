import type { StyleSpecification } from 'maplibre-gl';
import {
  NO_UNAVAILABLE_GROUPS,
  isLayerGroupKey,
  type LayerGroupKey,
  type LayerGroupUnavailability,
  type UnavailableLayerGroups,
} from '../../configs/map/enrouteMapLayers';

/** The style metadata member in which the back-end lists the groups it has nothing for. */
export const UNAVAILABLE_METADATA_KEY = 'crewdesk:unavailable';

const REASONS: readonly LayerGroupUnavailability[] = ['no-data', 'not-configured'];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The groups a served style has no data for: its metadata's list (entries with an unknown group
 * or reason are left out), and the imagery when this build has no imagery service.
 */
export function unavailableGroupsOfStyle(style: Pick<StyleSpecification, 'metadata'>, imageryTileUrl: string): UnavailableLayerGroups {
  const listed = isRecord(style.metadata) ? style.metadata[UNAVAILABLE_METADATA_KEY] : undefined;
  const out: Partial<Record<LayerGroupKey, LayerGroupUnavailability>> = {};
  if (isRecord(listed)) {
    for (const [group, reason] of Object.entries(listed)) {
      const known = REASONS.find((candidate) => candidate === reason);
      if (isLayerGroupKey(group) && known) out[group] = known;
    }
  }
  if (imageryTileUrl.trim() === '' && out.satellite_imagery === undefined) out.satellite_imagery = 'not-configured';
  return Object.keys(out).length === 0 ? NO_UNAVAILABLE_GROUPS : out;
}

/** The locale key of the short text shown where an unavailable group or tool stands. */
export function unavailabilityTextKey(reason: LayerGroupUnavailability): string {
  return reason === 'no-data' ? 'enroute.availability.noData' : 'enroute.availability.notConfigured';
}

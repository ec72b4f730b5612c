import type { DataSource, DataSourceId } from '../../store/dataSourcesStore';

/** The map tools that draw data of a back-end source. */
export type SourcedMapTool = 'traffic' | 'radar';

/** The source each tool draws. */
export const TOOL_SOURCES: Readonly<Record<SourcedMapTool, DataSourceId>> = { traffic: 'traffic', radar: 'radar' };

/** Which tools have their source among the back-end's sources in use. */
export function availableMapTools(sources: readonly DataSource[]): Record<SourcedMapTool, boolean> {
  const ids = new Set(sources.map((source) => source.id));
  return { traffic: ids.has(TOOL_SOURCES.traffic), radar: ids.has(TOOL_SOURCES.radar) };
}

/** A sourced tool as the toolbar shows it. */
export interface MapToolState {
  /** Its source is in use on the back-end. */
  available: boolean;
  /** Shown as on: switched on and available. The switch itself is kept as the user left it. */
  on: boolean;
}

/** The traffic and radar tools as shown, from the sources and the user's switches. */
export function mapToolStates(
  sources: readonly DataSource[],
  switches: { trafficEnabled: boolean; radarEnabled: boolean },
): Record<SourcedMapTool, MapToolState> {
  const available = availableMapTools(sources);
  return {
    traffic: { available: available.traffic, on: available.traffic && switches.trafficEnabled },
    radar: { available: available.radar, on: available.radar && switches.radarEnabled },
  };
}

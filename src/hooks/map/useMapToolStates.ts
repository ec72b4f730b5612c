import { useEffect, useMemo } from 'react';
import { mapToolStates, type MapToolState, type SourcedMapTool } from '../../services/map/mapToolSources';
import { fetchDataSources } from '../../services/navdata/dataSources';
import { useStore } from '../../store/createStore';
import { dataSourcesStore } from '../../store/dataSourcesStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import { weatherRadarStore } from '../../store/weatherRadarStore';

/** The traffic and radar tools as the toolbar shows them (off and unavailable without their source). */
export function useMapToolStates(): Record<SourcedMapTool, MapToolState> {
  const sources = useStore(dataSourcesStore, (state) => state.sources);
  const trafficEnabled = useStore(enrouteMapStore, (state) => state.trafficEnabled);
  const radarEnabled = useStore(weatherRadarStore, (state) => state.enabled);
  return useMemo(() => mapToolStates(sources, { trafficEnabled, radarEnabled }), [sources, trafficEnabled, radarEnabled]);
}

/** Loads the back-end's list of data sources once the map is up (shared with every other asker). */
export function useDataSourcesLoad(enabled: boolean): void {
  useEffect(() => {
    if (enabled) void fetchDataSources();
  }, [enabled]);
}

import { fetchChartFile } from '../../services/charts';
import { openChartByItem, type ChartOpenTarget } from '../../services/charts/openChartByItem';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import type { ChartRecord } from '../../types/chart';

/**
 * The viewer overlay as the open-chart operation sees it. Each target belongs to one open: the
 * ticket `begin` receives decides whether the file answer is still wanted, so an answer for an
 * earlier chart (or an earlier open of the same chart) never replaces what is shown now.
 */
export function createChartViewerOpenTarget(store = chartViewerOverlayStore): ChartOpenTarget {
  let ticket = -1;
  return {
    begin: ({ title, chartId, airportIcao, geoCollaborated }) => {
      ticket = store.getState().beginOpen(title, chartId, airportIcao, geoCollaborated);
    },
    isLoading: (chartId, airportIcao) => {
      const state = store.getState();
      return state.generation === ticket && state.phase === 'loading' && state.chartId === chartId && state.airportIcao === airportIcao;
    },
    ready: ({ blob, variant }) => store.getState().markReady(blob, variant, ticket),
    fail: (message) => store.getState().markError(message, ticket),
  };
}

/** Opens a chart in the viewer with the application's file cache. */
export function openChartInViewer(chart: ChartRecord, options: { signal?: AbortSignal } = {}): Promise<void> {
  return openChartByItem(chart, { target: createChartViewerOpenTarget(), fetchFile: fetchChartFile, signal: options.signal });
}

import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import type { ChartRecord } from '../../types/chart';
import { fetchChartGeo } from './chartGeo';
import { fetchChartFile } from './index';
import { openChartByItem, type ChartOpenTarget } from './openChartByItem';

/** How a chart is opened in the viewer. */
export interface OpenChartInViewerOptions {
  /** Also fetch the georeference once the chart shows, so the viewer can place the own aircraft. */
  withGeoreference?: boolean;
  signal?: AbortSignal;
}

/**
 * The viewer overlay as the open-chart operation sees it. Each target belongs to one open: the
 * ticket `begin` receives decides whether the file answer is still wanted, so an answer for an
 * earlier chart (or an earlier open of the same chart) never replaces what is shown now.
 */
export function createChartViewerOpenTarget(store = chartViewerOverlayStore): ChartOpenTarget & { ticket: () => number } {
  let ticket = -1;
  return {
    ticket: () => ticket,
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

/**
 * Opens `chart` in the application's chart viewer: loading, then the file. With
 * `withGeoreference` its plan view follows when it has one; a georeference is optional, so
 * its failure changes nothing. Answers for an open the viewer has moved on from are dropped.
 */
export async function openChartInViewer(chart: ChartRecord, options: OpenChartInViewerOptions = {}): Promise<void> {
  const store = chartViewerOverlayStore;
  const target = createChartViewerOpenTarget(store);
  await openChartByItem(chart, { target, fetchFile: fetchChartFile, signal: options.signal });
  const ticket = target.ticket();

  const shown = () => store.getState().generation === ticket && store.getState().phase === 'ready';
  if (!options.withGeoreference || !shown()) return;
  try {
    const georeference = await fetchChartGeo(chart.airport_icao, chart.chart_id, { signal: options.signal });
    if (georeference && shown()) store.getState().setGeoPlanview(georeference.planview, ticket);
  } catch {
    // Without a georeference the chart simply shows without the own aircraft.
  }
}

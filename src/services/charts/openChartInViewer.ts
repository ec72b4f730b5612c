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
 * Opens `chart` in the application's chart viewer: loading, then the file. With
 * `withGeoreference` its plan view follows when it has one; a georeference is optional, so
 * its failure changes nothing. Answers for an open the viewer has moved on from are dropped.
 */
export async function openChartInViewer(chart: ChartRecord, options: OpenChartInViewerOptions = {}): Promise<void> {
  const store = chartViewerOverlayStore;
  let ticket = -1;
  const target: ChartOpenTarget = {
    begin: (request) => {
      ticket = store.getState().beginOpen(request.title, request.chartId, request.airportIcao, request.geoCollaborated);
    },
    isLoading: (chartId, airportIcao) => {
      const state = store.getState();
      return state.generation === ticket && state.phase === 'loading' && state.chartId === chartId && state.airportIcao === airportIcao;
    },
    ready: (file) => store.getState().markReady(file.blob, file.variant, ticket),
    fail: (message) => store.getState().markError(message, ticket),
  };
  await openChartByItem(chart, { target, fetchFile: fetchChartFile, signal: options.signal });

  const shown = () => store.getState().generation === ticket && store.getState().phase === 'ready';
  if (!options.withGeoreference || !shown()) return;
  try {
    const georeference = await fetchChartGeo(chart.airport_icao, chart.chart_id, { signal: options.signal });
    if (georeference && shown()) store.getState().setGeoPlanview(georeference.planview, ticket);
  } catch {
    // Without a georeference the chart simply shows without the own aircraft.
  }
}

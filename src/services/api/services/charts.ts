import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiRequestOptions } from '../core/createApiClient';
import { pathSegment } from './pathSegment';

type Id = string | number;
const get = (path: string, options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>(path, undefined, options);

/** A chart image by chart id. */
export const chartsImage = (chartId: Id, options?: ApiRequestOptions) => get(`/charts/image/${pathSegment(chartId)}`, options);
/** The charts of an airport. */
export const chartsByAirport = (airportIcao: string, options?: ApiRequestOptions) => get(`/charts/${pathSegment(airportIcao)}`, options);
/** One chart's record. */
export const chartsDetail = (chartId: Id, options?: ApiRequestOptions) => get(`/charts/detail/${pathSegment(chartId)}`, options);
/** The provider's charts of an airport. */
export const jeppesenChartsByAirport = (airportIcao: string, options?: ApiRequestOptions) =>
  get(`/charts/jeppesen/${pathSegment(airportIcao)}`, options);
/** A provider chart's file. */
export const jeppesenChartsImage = (chartId: Id, options?: ApiRequestOptions) =>
  get(`/charts/jeppesen/image/${pathSegment(chartId)}`, options);
/** A provider chart's georeference. */
export const jeppesenChartsGeo = (airportIcao: string, chartId: Id, options?: ApiRequestOptions) =>
  get(`/charts/jeppesen/geo/${pathSegment(airportIcao)}/coordinate/${pathSegment(chartId)}`, options);

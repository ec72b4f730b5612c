import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiRequestOptions } from '../core/createApiClient';

/** Observations for a comma-separated list of stations. */
export const weatherMetar = (query: { ids: string }, options?: ApiRequestOptions) =>
  apiClient.get<ApiEnvelope>('/weather/metar', query, options);
/** Forecasts for a comma-separated list of stations. */
export const weatherTaf = (query: { ids: string }, options?: ApiRequestOptions) =>
  apiClient.get<ApiEnvelope>('/weather/taf', query, options);
/** Observations inside a bounding box. */
export const weatherMetarAround = (query: { bbox: string }, options?: ApiRequestOptions) =>
  apiClient.get<ApiEnvelope>('/weather/metarAround', query, options);
/** Current AIRMETs and SIGMETs. */
export const weatherAirsegmet = (options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>('/weather/airsegmet', undefined, options);

import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiRequestOptions } from '../core/createApiClient';

/** Free-text search; `page` and `limit` travel as text. */
export const searchText = (
  query: { keyword: string; type: 'airport' | 'all'; page: string | number; limit: string | number },
  options?: ApiRequestOptions,
) => apiClient.get<ApiEnvelope>('/search/text', { ...query, page: String(query.page), limit: String(query.limit) }, options);
/** What lies around a position; `range` in nautical miles. */
export const mapSearchByLocation = (query: { lat: number; lon: number; range: number }, options?: ApiRequestOptions) =>
  apiClient.get<ApiEnvelope>('/map/search/by-location', query, options);
/** The enroute map's style document. */
export const mapMaplibre = (options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>('/map/maplibre', undefined, options);
/** The map image call (not used by any view). */
export const mapImageCall = (options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>('/map/image-call', undefined, options);

import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiRequestOptions } from '../core/createApiClient';

/** The service's name and version. */
export const home = (options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>('/', undefined, options);
/** The service's health. */
export const health = (options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>('/health', undefined, options);

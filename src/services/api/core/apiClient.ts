import { BUILD_ENV } from '../../../configs/app/buildEnv';
import { i18n, t } from '../../../i18n';
import { createApiClient } from './createApiClient';
import { API_BASE_URL } from './resolveLocalNavDbApiBaseUrl';

/** The interface's one service client. */
export const apiClient = createApiClient({
  baseUrl: API_BASE_URL,
  clientAccessKey: BUILD_ENV.clientAccessKey,
  t,
  language: () => i18n.resolvedLanguage,
});

/** GET on the main channel; resolves with the envelope. */
export const apiGet = apiClient.get;

/** POST with a JSON body on the main channel; resolves with the envelope. */
export const apiPost = apiClient.post;

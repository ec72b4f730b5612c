import { BUILD_ENV } from '../../../configs/app/buildEnv';

/** The settings that decide which back-end the interface talks to. */
export interface ApiBaseUrlSettings {
  /** The back-end service's address followed by "/crewdesk-api". */
  productionBaseUrl: string;
  /** A service on this machine, for development. */
  localBaseUrl: string;
  dev: boolean;
  forceOnlineApi: boolean;
}

/** The local development service. */
export const LOCAL_API_BASE_URL = 'http://127.0.0.1:6590/crewdesk-api';

/** The production address unless a development build asks for the local service; without trailing "/". */
export function resolveApiBaseUrl(settings: ApiBaseUrlSettings): string {
  const useLocal = !settings.forceOnlineApi && settings.dev && settings.localBaseUrl !== '';
  return (useLocal ? settings.localBaseUrl : settings.productionBaseUrl).replace(/\/+$/, '');
}

/** The base URL of this run, chosen once at start. */
export const API_BASE_URL = resolveApiBaseUrl({
  productionBaseUrl: BUILD_ENV.services.apiBaseUrl,
  localBaseUrl: LOCAL_API_BASE_URL,
  dev: import.meta.env.DEV,
  forceOnlineApi: !import.meta.env.DEV,
});

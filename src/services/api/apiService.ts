import * as airport from './services/airport';
import * as auth from './services/auth';
import * as charts from './services/charts';
import * as dispatch from './services/dispatch';
import * as info from './services/info';
import * as search from './services/search';
import * as system from './services/system';
import * as user from './services/user';
import * as weather from './services/weather';

/** Every named back-end operation, each a thin call of the service client's get or post. */
export const apiService = {
  ...auth,
  ...info,
  ...airport,
  ...weather,
  ...search,
  ...charts,
  ...dispatch,
  ...user,
  ...system,
} as const;

export { isApiSuccess, isApiEnvelope, type ApiEnvelope } from './core/apiEnvelope';
export { ApiHttpError, isAbortError } from './core/apiHttpError';
export type { ApiQuery, ApiRequestOptions } from './core/createApiClient';

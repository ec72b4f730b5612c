import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiQuery, ApiRequestOptions } from '../core/createApiClient';
import { normaliseFlightDetail } from './normaliseFlightDetail';

type Body = Record<string, unknown>;
const get = (path: string, query?: ApiQuery, options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>(path, query, options);
const post = (path: string, body: unknown, options?: ApiRequestOptions) => apiClient.post<ApiEnvelope>(path, body, options);

/** The user's dispatched flights. */
export const dispatchFlightList = (
  query: { status?: string; flight_type?: string; limit?: number; offset?: number },
  options?: ApiRequestOptions,
) => get('/dispatch/flight/list', query, options);
/** One flight with its plan, normalised. */
export const dispatchFlightDetail = async (query: { flight_id: string | number }, options?: ApiRequestOptions) =>
  normaliseFlightDetail(await get('/dispatch/flight/detail', query, options));
/** Saves a computed plan as a dispatched flight. */
export const dispatchFlightSave = (body: Body, options?: ApiRequestOptions) => post('/dispatch/flight/save', body, options);
/** Activates or deactivates a flight. */
export const dispatchFlightStatus = (body: { flight_id: string | number; status: 'active' | 'inactive' }, options?: ApiRequestOptions) =>
  post('/dispatch/flight/status', body, options);
/** Computes an operational flight plan. */
export const dispatchOfpCalculate = (body: Body, options?: ApiRequestOptions) => post('/dispatch/ofp/calculate', body, options);
/** Replaces a flight's selected procedures. */
export const dispatchOfpUpdateProcedures = (body: { flight_id: string | number; procedures: unknown }, options?: ApiRequestOptions) =>
  post('/dispatch/flight/update-procedures', body, options);
/** Imports the latest SimBrief plan of a SimBrief user. */
export const dispatchSimbriefImportByUserId = (body: { simbrief_user_id: string }, options?: ApiRequestOptions) =>
  post('/dispatch/simbrief/import-by-userid', body, options);
/** Plans routes between two airports. */
export const dispatchRoutePlan = (body: Body, options?: ApiRequestOptions) => post('/dispatch/route/plan', body, options);
/** Parses a route text. */
export const dispatchRouteParse = (body: { route_string: string }, options?: ApiRequestOptions) =>
  post('/dispatch/route/parse', body, options);
/** Makes a template of a flight. */
export const createTemplate = (body: { flight_id: string | number; name: string; description?: string }, options?: ApiRequestOptions) =>
  post('/dispatch/flight/template/create', body, options);
/** Applies a template (not used by any view). */
export const applyTemplate = (body: Body, options?: ApiRequestOptions) => post('/dispatch/flight/template/apply', body, options);
/** The user's templates. */
export const getTemplateList = (options?: ApiRequestOptions) => get('/dispatch/flight/template/list', undefined, options);
/** One template. */
export const getTemplateDetail = (query: { template_id: string | number }, options?: ApiRequestOptions) =>
  get('/dispatch/flight/template/detail', query, options);
/** Deletes a template. */
export const deleteTemplate = (body: { template_id: string | number }, options?: ApiRequestOptions) =>
  post('/dispatch/flight/template/delete', body, options);
/** Renames or redescribes a template. */
export const updateTemplate = (
  body: { template_id: string | number; name?: string; description?: string },
  options?: ApiRequestOptions,
) => post('/dispatch/flight/template/update', body, options);
/** Deletes a flight. */
export const deleteFlight = (body: { flight_id: string | number }, options?: ApiRequestOptions) =>
  post('/dispatch/flight/delete', body, options);
/** Changes a flight. */
export const updateFlight = (body: Body, options?: ApiRequestOptions) => post('/dispatch/flight/update', body, options);

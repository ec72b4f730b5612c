import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiQuery, ApiRequestOptions } from '../core/createApiClient';
import { pathSegment } from './pathSegment';

type Id = string | number;
const get = (path: string, query?: ApiQuery, options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>(path, query, options);
const byId = (kind: string) => (pkId: Id, options?: ApiRequestOptions) => get(`/info/${kind}/${pathSegment(pkId)}`, undefined, options);
const byIdentifier = (kind: string) => (identifier: string, options?: ApiRequestOptions) =>
  get(`/info/${kind}/identifier/${pathSegment(identifier)}`, undefined, options);

/** Airport by its record id. */
export const getInfoAirportById = byId('airport');
/** Airport by ICAO code. */
export const getInfoAirportByIcao = (icao: string, options?: ApiRequestOptions) =>
  get(`/info/airport/icao/${pathSegment(icao)}`, undefined, options);
/** The navaid list of the 1900 series. */
export const getInfoNavaid1900 = (query?: ApiQuery, options?: ApiRequestOptions) => get('/info/navaid/1900', query, options);
/** Airway by record id. */
export const getInfoAirwayById = byId('airway');
/** Waypoint by record id. */
export const getInfoWaypointById = byId('waypoint');
/** VOR by record id. */
export const getInfoVorById = byId('vor');
/** NDB by record id. */
export const getInfoNdbById = byId('ndb');
/** ILS by record id. */
export const getInfoIlsById = byId('ils');
/** Holding by record id. */
export const getInfoHoldingById = byId('holding');
/** Airways by identifier. */
export const getInfoAirwaysByIdentifier = byIdentifier('airways');
/** Waypoints by identifier. */
export const getInfoWaypointsByIdentifier = byIdentifier('waypoints');
/** VORs by identifier. */
export const getInfoVorsByIdentifier = byIdentifier('vors');
/** NDBs by identifier. */
export const getInfoNdbsByIdentifier = byIdentifier('ndbs');
/** ILSs by identifier. */
export const getInfoIlssByIdentifier = byIdentifier('ilss');
/** Holdings by identifier. */
export const getInfoHoldingsByIdentifier = byIdentifier('holdings');
/** The AIRAC cycle of the back-end's data. */
export const getInfoAirac = (options?: ApiRequestOptions) => get('/info/airac', undefined, options);
/** The data sources the back-end serves from (navigation data, airports, base map, weather, …). */
export const getInfoSources = (options?: ApiRequestOptions) => get('/info/sources', undefined, options);

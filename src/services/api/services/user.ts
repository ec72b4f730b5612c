import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiClient } from '../core/apiClient';
import type { ApiRequestOptions } from '../core/createApiClient';

type Body = Record<string, unknown>;
const get = (path: string, options?: ApiRequestOptions) => apiClient.get<ApiEnvelope>(path, undefined, options);
const post = (path: string, body: unknown, options?: ApiRequestOptions) => apiClient.post<ApiEnvelope>(path, body, options);

/** The user's history; `data.history` is a list. */
export const userHistory = (options?: ApiRequestOptions) => get('/user/history', options);
/** Adds an item to the history (or moves it to the top). */
export const userHistoryAdd = (body: { item_type: 'airport'; item_id: string | number }, options?: ApiRequestOptions) =>
  post('/user/history/add', body, options);
/** Deletes history entries. */
export const userHistoryDelete = (body: { history_ids: readonly (string | number)[] }, options?: ApiRequestOptions) =>
  post('/user/history/delete', body, options);
/** The user's notes (not used by any view). */
export const userNotes = (body: Body = {}, options?: ApiRequestOptions) => post('/user/notes', body, options);
/** The user's favorites (not used by any view). */
export const userFavoritesGet = (options?: ApiRequestOptions) => get('/user/favorites', options);
/** Changes the favorites (not used by any view). */
export const userFavoritesPost = (body: Body, options?: ApiRequestOptions) => post('/user/favorites', body, options);
/** The user's pinned charts. */
export const userPinboardGet = (options?: ApiRequestOptions) => get('/user/pinboard', options);
/** Pins or unpins a chart. */
export const userPinboardPost = (body: { action: string; chart_id: string | number }, options?: ApiRequestOptions) =>
  post('/user/pinboard', body, options);

import { decodeJwtPayload } from '../utils/auth/jwt';
import { createStore } from './createStore';

/** The signed-in user's id (empty when nobody is signed in). */
export interface UserState {
  userId: string;
}

/** The application's user store. */
export const userStore = createStore<UserState>(() => ({ userId: '' }));

/** A text or number as trimmed text; anything else as the empty text. */
function normaliseUserId(value: unknown): string {
  return typeof value === 'string' || (typeof value === 'number' && Number.isFinite(value)) ? String(value).trim() : '';
}

/** The signed-in user's id. */
export function getUserId(): string {
  return userStore.getState().userId;
}

/** Stores the signed-in user's id. */
export function setUserId(value: unknown): void {
  userStore.setState({ userId: normaliseUserId(value) });
}

/** Forgets the signed-in user's id. */
export function clearUserId(): void {
  userStore.setState({ userId: '' });
}

/** Takes the user id from an access token's claims (`user_id`, `uid`, `sub`, `id`); keeps the stored one otherwise. */
export function restoreUserIdFromAccessToken(token: string | null | undefined): string {
  const claims = decodeJwtPayload(token);
  const claim = claims ? ['user_id', 'uid', 'sub', 'id'].map((name) => claims[name]).find((value) => value !== undefined && value !== null) : undefined;
  const userId = normaliseUserId(claim);
  if (userId) userStore.setState({ userId });
  return getUserId();
}

import { createStore } from './createStore';

/** The signed-in user's id (empty when nobody is signed in). */
export interface UserState {
  userId: string;
}

/** The application's user store. */
export const userStore = createStore<UserState>(() => ({ userId: '' }));

/** The signed-in user's id. */
export function getUserId(): string {
  return userStore.getState().userId;
}

/** Forgets the signed-in user's id. */
export function clearUserId(): void {
  userStore.setState({ userId: '' });
}

/**
 * Takes the user id from an access token. Decoding tokens arrives with the session work; until
 * then the stored id is returned unchanged.
 */
export function restoreUserIdFromAccessToken(token: string | null): string {
  void token;
  return getUserId();
}

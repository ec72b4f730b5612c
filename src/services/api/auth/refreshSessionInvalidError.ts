/** The refresh token is no longer accepted: the session is over. */
export class RefreshSessionInvalidError extends Error {
  override readonly name = 'RefreshSessionInvalidError';
  constructor(message = 'refresh token rejected', options?: ErrorOptions) {
    super(message, options);
  }
}

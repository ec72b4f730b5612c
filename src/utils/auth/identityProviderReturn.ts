/** True when the address is the identity provider's return (it carries `code` and `state`). */
export function isIdentityProviderReturn(search: string): boolean {
  const params = new URLSearchParams(search);
  return params.has('code') && params.has('state');
}

/** Drops the provider's query from the address without adding a history entry. */
export function removeIdentityProviderQuery(): void {
  window.history.replaceState(window.history.state, '', `${window.location.origin}${window.location.pathname}`);
}

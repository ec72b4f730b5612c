/** The global navigation; the navigation bar and dock arrive with the panel work. */
export function GlobalNavigation() {
  return null;
}

/** The page-wide events and their payloads. */
export interface AppEventPayloads {
  'nv-map-context-search': { lat: number; lon: number; radiusNm: number };
  'nv-map-context-search-dismiss': undefined;
  'nv-map-open-search-item': unknown;
  'nv-floatingpanel-scroll-direction': { panelId: string; direction: 'up' | 'down' };
  'nv-mobile-nav-state-change': undefined;
  'nv-atc-sector-click': { sectorId: string };
  'nv-open-pilot-popup': { callsign: string };
  'nv-navdata-update-available': undefined;
}

/** A page-wide event name. */
export type AppEventName = keyof AppEventPayloads;

/** Sends a page-wide event. */
export function emitAppEvent<N extends AppEventName>(name: N, ...payload: AppEventPayloads[N] extends undefined ? [] : [AppEventPayloads[N]]): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent(name, { detail: payload[0] }));
}

/** Listens to a page-wide event; returns the function that stops listening. */
export function onAppEvent<N extends AppEventName>(name: N, handler: (payload: AppEventPayloads[N]) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const listener = (event: Event) => handler((event as CustomEvent<AppEventPayloads[N]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

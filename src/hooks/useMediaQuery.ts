import { useCallback, useSyncExternalStore } from 'react';
import { TABLET_UP_MEDIA_QUERY } from '../configs/ui/primaryPanelRegistry';

function matches(query: string): boolean {
  return typeof window !== 'undefined' && typeof window.matchMedia === 'function' && window.matchMedia(query).matches;
}

/** Whether `query` matches now; the view draws again when that changes. */
export function useMediaQuery(query: string): boolean {
  const subscribe = useCallback(
    (listener: () => void) => {
      if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return () => {};
      const list = window.matchMedia(query);
      list.addEventListener('change', listener);
      return () => list.removeEventListener('change', listener);
    },
    [query],
  );
  return useSyncExternalStore(subscribe, () => matches(query), () => false);
}

/** True on screens at least 768 px wide. */
export function useIsTabletUp(): boolean {
  return useMediaQuery(TABLET_UP_MEDIA_QUERY);
}

import { useCallback, useEffect, useRef, useState } from 'react';

/** Tooltip delays of the navigation bar. */
export const TOOLTIP_OPEN_DELAY_MS = 180;
export const TOOLTIP_CLOSE_DELAY_MS = 80;

/** Which item's tooltip shows: it opens after a short hover and closes a little after leaving. */
export function useDelayedTooltip() {
  const [shown, setShown] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clear = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => clear, []);
  const show = useCallback((key: string) => {
    clear();
    timer.current = setTimeout(() => setShown(key), TOOLTIP_OPEN_DELAY_MS);
  }, []);
  const hide = useCallback(() => {
    clear();
    timer.current = setTimeout(() => setShown(null), TOOLTIP_CLOSE_DELAY_MS);
  }, []);
  return { shown, show, hide };
}

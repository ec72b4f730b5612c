import { useEffect, useState } from 'react';
import { pinboard } from '../../services/charts/pinboard';

/**
 * Whether the signed-in pilot's pinboard holds a chart. The first view to ask fetches the
 * pinboard when nothing is cached; a failure just leaves it looking empty.
 */
export function usePinboardHasCharts(): boolean {
  const [hasCharts, setHasCharts] = useState(() => (pinboard.cachedList()?.length ?? 0) > 0);
  useEffect(() => {
    const unsubscribe = pinboard.subscribe((list) => setHasCharts(list.length > 0));
    const controller = new AbortController();
    const cached = pinboard.cachedList();
    if (cached) setHasCharts(cached.length > 0);
    else {
      pinboard.getList({ signal: controller.signal }).then(
        (list) => setHasCharts(list.length > 0),
        () => undefined,
      );
    }
    return () => {
      controller.abort();
      unsubscribe();
    };
  }, []);
  return hasCharts;
}

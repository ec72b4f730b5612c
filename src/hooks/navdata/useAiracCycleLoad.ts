import { useEffect } from 'react';
import { fetchAiracs } from '../../services/navdata/airacCycles';

/** Loads the AIRAC cycles into their store while `active` (a section or dialog that shows them is open). */
export function useAiracCycleLoad(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    const controller = new AbortController();
    void fetchAiracs(controller.signal);
    return () => controller.abort();
  }, [active]);
}

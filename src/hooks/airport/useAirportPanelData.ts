import { useCallback, useEffect, useMemo, useRef } from 'react';
import {
  createAirportSearch,
  deleteAirportHistory,
  loadAirportDetail,
  loadAirportHistory,
  openAirport,
} from '../../services/airport/airportPanelData';
import { airportsPanelStore } from '../../store/airportsPanelStore';
import type { AirportRecord } from '../../types/airport';

/** The airports panel's data operations for one view; its search pause and request end with the view. */
export function useAirportPanelData() {
  const searchRef = useRef<ReturnType<typeof createAirportSearch> | null>(null);
  if (searchRef.current === null) searchRef.current = createAirportSearch(airportsPanelStore);
  useEffect(() => {
    const search = searchRef.current;
    return () => search?.dispose();
  }, []);

  const searchAirports = useCallback((text: string) => void searchRef.current?.search(text), []);
  return useMemo(
    () => ({
      loadHistory: () => void loadAirportHistory(airportsPanelStore),
      searchAirports,
      loadAirportDetail: (airport: AirportRecord) => void loadAirportDetail(airportsPanelStore, airport),
      openAirport: (airport: AirportRecord) => void openAirport(airportsPanelStore, airport),
      deleteHistory: (ids: readonly string[]) => void deleteAirportHistory(airportsPanelStore, ids),
    }),
    [searchAirports],
  );
}

import type { AirportDetailCacheEntry, AirportHistoryItem, AirportRecord } from '../types/airport';
import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** The airports panel's two pages. */
export type AirportPanelPage = 'search' | 'detail';

/** The tabs of the airport detail view, in order. */
export const AIRPORT_DETAIL_TABS = ['info', 'runway', 'charts', 'weather', 'procedure', 'frequency', 'atis', 'report'] as const;

/** One tab of the airport detail view. */
export type AirportDetailTab = (typeof AIRPORT_DETAIL_TABS)[number];

/** The airports panel: visibility, search, history, the selected airport and the per-airport detail cache. */
export interface AirportsPanelState extends PrimaryPanelState {
  page: AirportPanelPage;
  activeTab: AirportDetailTab;
  query: string;
  searching: boolean;
  loadingHistory: boolean;
  loadingDetail: boolean;
  searchResults: AirportRecord[];
  /** The text the results belong to. */
  searchResultsKeyword: string;
  /**
   * The trimmed text the search last came to rest on: too short to be searched, or searched
   * after the pause and answered (or failed). The page shows it for tests that must wait past the pause.
   */
  searchSettledQuery: string;
  history: AirportHistoryItem[];
  selectedAirport: AirportRecord | null;
  /** Detail cache entries by ICAO code. */
  detailCache: Readonly<Record<string, AirportDetailCacheEntry>>;
  selectedHistoryIds: string[];
  setPage: (page: AirportPanelPage) => void;
  setActiveTab: (tab: AirportDetailTab) => void;
  setQuery: (query: string) => void;
  setSearching: (searching: boolean) => void;
  setLoadingHistory: (loading: boolean) => void;
  setLoadingDetail: (loading: boolean) => void;
  setSearchResults: (results: AirportRecord[], keyword?: string) => void;
  setSearchSettledQuery: (query: string) => void;
  setHistory: (history: AirportHistoryItem[]) => void;
  setSelectedAirport: (airport: AirportRecord | null) => void;
  setSelectedHistoryIds: (ids: string[]) => void;
  /** Replaces the cache entry of `icao`. */
  upsertDetailCache: (icao: string, entry: AirportDetailCacheEntry) => void;
  /** Back to an empty search page: tab info, no query, results, selection, history or cache. */
  resetSearchPanel: () => void;
}

/** The airports panel's store (in memory; reset on sign-out). */
export const airportsPanelStore = createPrimaryPanelStore<AirportsPanelState>('airportsPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
  page: 'search',
  activeTab: 'info',
  query: '',
  searching: false,
  loadingHistory: false,
  loadingDetail: false,
  searchResults: [],
  searchResultsKeyword: '',
  searchSettledQuery: '',
  history: [],
  selectedAirport: null,
  detailCache: {},
  selectedHistoryIds: [],
  setPage: (page) => set({ page }),
  setActiveTab: (activeTab) => set({ activeTab }),
  setQuery: (query) => set({ query }),
  setSearching: (searching) => set({ searching }),
  setLoadingHistory: (loadingHistory) => set({ loadingHistory }),
  setLoadingDetail: (loadingDetail) => set({ loadingDetail }),
  setSearchResults: (searchResults, searchResultsKeyword = '') => set({ searchResults, searchResultsKeyword }),
  setSearchSettledQuery: (searchSettledQuery) => set({ searchSettledQuery }),
  setHistory: (history) => set({ history }),
  setSelectedAirport: (selectedAirport) => set({ selectedAirport }),
  setSelectedHistoryIds: (selectedHistoryIds) => set({ selectedHistoryIds }),
  upsertDetailCache: (icao, entry) => set((state) => ({ detailCache: { ...state.detailCache, [icao]: entry } })),
  resetSearchPanel: () =>
    set({
      page: 'search',
      activeTab: 'info',
      query: '',
      searchResults: [],
      searchResultsKeyword: '',
      searchSettledQuery: '',
      selectedAirport: null,
      history: [],
      selectedHistoryIds: [],
      detailCache: {},
    }),
}));

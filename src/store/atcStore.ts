import type { NavdataSectorRecord, NavdataVersion } from '../types/navdata';
import { createStore } from './createStore';

/** ATC sector data: the navigation-data version in use and the sector records handed over. */
export interface AtcState {
  /** The remote version record, for display. */
  navdataVersion: NavdataVersion | null;
  sectorRecords: readonly NavdataSectorRecord[];
  setNavdataVersion: (version: NavdataVersion | null) => void;
  setSectorRecords: (records: readonly NavdataSectorRecord[]) => void;
}

/** The application's ATC store. */
export const atcStore = createStore<AtcState>((set) => ({
  navdataVersion: null,
  sectorRecords: [],
  setNavdataVersion: (navdataVersion) => set({ navdataVersion }),
  setSectorRecords: (sectorRecords) => set({ sectorRecords }),
}));

import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** The search panel. */
export type SearchPanelState = PrimaryPanelState;

/** The search panel's store. */
export const searchPanelStore = createPrimaryPanelStore<SearchPanelState>('searchPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
}));

import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** The airports panel (its search and detail state arrive with the airports work). */
export type AirportsPanelState = PrimaryPanelState;

/** The airports panel's store. */
export const airportsPanelStore = createPrimaryPanelStore<AirportsPanelState>('airportsPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
}));

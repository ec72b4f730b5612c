import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** The airport operations panel. */
export type AirportOpsPanelState = PrimaryPanelState;

/** The airport operations panel's store. */
export const airportOpsPanelStore = createPrimaryPanelStore<AirportOpsPanelState>('airportOpsPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
}));

import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** The dispatch panel. */
export type DispatchPanelState = PrimaryPanelState;

/** The dispatch panel's store. */
export const dispatchPanelStore = createPrimaryPanelStore<DispatchPanelState>('dispatchPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
}));

import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** The own-aircraft panel, shared by the traffic and own-ship panels: they open and close together. */
export type OwnshipPanelState = PrimaryPanelState;

/** The own-aircraft panel's store. */
export const ownshipPanelStore = createPrimaryPanelStore<OwnshipPanelState>('ownshipPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
}));

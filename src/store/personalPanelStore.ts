import { createPrimaryPanelStore, createPrimaryPanelVisibility, type PrimaryPanelState } from './primaryPanelStore';

/** Sections of the personal panel. */
export type PersonalPanelSection = 'settings';

/** The personal panel. */
export interface PersonalPanelState extends PrimaryPanelState {
  activeSection: PersonalPanelSection;
  setActiveSection: (section: PersonalPanelSection) => void;
}

/** The personal panel's store. */
export const personalPanelStore = createPrimaryPanelStore<PersonalPanelState>('personalPanel', (set) => ({
  ...createPrimaryPanelVisibility(set),
  activeSection: 'settings',
  setActiveSection: (activeSection) => set({ activeSection }),
}));

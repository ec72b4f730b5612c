import type { ComponentType } from 'react';
import { PRIMARY_PANEL_REGISTRY, type PrimaryPanelId, type PrimaryPanelRegistration } from '../configs/ui/primaryPanelRegistry';
import { createPrimaryPanelCoordinator } from '../hooks/panels/usePrimaryPanelCoordinator';
import { airportOpsPanelStore } from '../store/airportOpsPanelStore';
import { airportsPanelStore } from '../store/airportsPanelStore';
import type { Store } from '../store/createStore';
import { dispatchPanelStore } from '../store/dispatchPanelStore';
import { ownshipPanelStore } from '../store/ownshipPanelStore';
import { personalPanelStore } from '../store/personalPanelStore';
import type { PrimaryPanelState } from '../store/primaryPanelStore';
import { searchPanelStore } from '../store/searchPanelStore';
import { AirportOpsPanel } from './airportOps/AirportOpsPanel';
import { AirportsPanel } from './airports/AirportsPanel';
import { DispatchPanel } from './dispatch/DispatchPanel';
import { TrafficPanel } from './ownship/TrafficPanel';
import { PersonalPanel } from './personal/PersonalPanel';
import { SearchPanel } from './search/SearchPanel';

/** What binds a registered panel id to the application: its store and the view the shell draws. */
interface PrimaryPanelBinding {
  store: Store<PrimaryPanelState>;
  /** Null for a panel drawn by another panel's view. */
  View: ComponentType | null;
}

/**
 * Each primary panel's store and view, once per id of `configs/ui/primaryPanelRegistry` (the
 * compiler asks for every id there). The navigation reads that registry, the shell draws these
 * views, and the coordinator works on these stores.
 *
 * `traffic` and `ownship` are one panel reached by two ids: the traffic panel shows the own
 * aircraft and the ATC tabs, so its view lives with the own-aircraft views (`components/ownship`)
 * and both ids share the own-aircraft panel store (they always open and close together);
 * `ownship` has no entry in the navigation and no view of its own.
 */
const BINDINGS = {
  airports: { store: airportsPanelStore, View: AirportsPanel },
  search: { store: searchPanelStore, View: SearchPanel },
  dispatch: { store: dispatchPanelStore, View: DispatchPanel },
  'airport-ops': { store: airportOpsPanelStore, View: AirportOpsPanel },
  traffic: { store: ownshipPanelStore, View: TrafficPanel },
  ownship: { store: ownshipPanelStore, View: null },
  personal: { store: personalPanelStore, View: PersonalPanel },
} as const satisfies Readonly<Record<PrimaryPanelId, PrimaryPanelBinding>>;

/** A registered panel with its binding. */
export interface PrimaryPanel extends PrimaryPanelBinding {
  registration: PrimaryPanelRegistration;
}

/** The primary panels in registry (navigation) order. */
export const PRIMARY_PANELS: readonly PrimaryPanel[] = PRIMARY_PANEL_REGISTRY.map((registration) => ({
  registration,
  ...BINDINGS[registration.panelId],
}));

/** The application's panel coordinator; views reach it through the context the root provides. */
export const primaryPanelCoordinator = createPrimaryPanelCoordinator(BINDINGS);

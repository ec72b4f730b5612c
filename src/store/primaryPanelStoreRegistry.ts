import type { PrimaryPanelId } from '../configs/ui/primaryPanelRegistry';
import { airportOpsPanelStore } from './airportOpsPanelStore';
import { airportsPanelStore } from './airportsPanelStore';
import type { Store } from './createStore';
import { dispatchPanelStore } from './dispatchPanelStore';
import { ownshipPanelStore } from './ownshipPanelStore';
import { personalPanelStore } from './personalPanelStore';
import type { PrimaryPanelState } from './primaryPanelStore';
import { searchPanelStore } from './searchPanelStore';

/** Each primary panel's store; traffic and own-ship share one. */
export const PRIMARY_PANEL_STORES: Readonly<Record<PrimaryPanelId, Store<PrimaryPanelState>>> = {
  airports: airportsPanelStore,
  search: searchPanelStore,
  dispatch: dispatchPanelStore,
  'airport-ops': airportOpsPanelStore,
  traffic: ownshipPanelStore,
  ownship: ownshipPanelStore,
  personal: personalPanelStore,
};

/** The store of a registered panel. */
export function getPrimaryPanelStore(panelId: PrimaryPanelId): Store<PrimaryPanelState> {
  return PRIMARY_PANEL_STORES[panelId];
}

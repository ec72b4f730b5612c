import { useSyncExternalStore } from 'react';
import { findPrimaryPanelByNavId, PRIMARY_PANEL_REGISTRY, type PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { PRIMARY_PANEL_STORES } from '../../store/primaryPanelStoreRegistry';
import type { PrimaryPanelVisibility } from '../../store/primaryPanelStore';

/** The visibility records by panel id. */
export type PrimaryPanelStates = Readonly<Record<PrimaryPanelId, PrimaryPanelVisibility>>;

/** Flags that name any of the three visibility fields; the others stay. */
export type PrimaryPanelPatch = Partial<PrimaryPanelVisibility>;

const PANEL_IDS = PRIMARY_PANEL_REGISTRY.map((entry) => entry.panelId);
const UNIQUE_STORES = [...new Set(PANEL_IDS.map((id) => PRIMARY_PANEL_STORES[id]))];
const CLOSED: PrimaryPanelVisibility = { desktopOpen: false, mobileOpen: false, mobileFullScreen: false };

function visibilityOf(panelId: PrimaryPanelId): PrimaryPanelVisibility {
  const { desktopOpen, mobileOpen, mobileFullScreen } = PRIMARY_PANEL_STORES[panelId].getState();
  return { desktopOpen, mobileOpen, mobileFullScreen };
}

let cachedKey = '';
let cachedStates: PrimaryPanelStates | null = null;

/** The current records; the same object until one of them changes. */
export function getPrimaryPanelStates(): PrimaryPanelStates {
  const states = Object.fromEntries(PANEL_IDS.map((id) => [id, visibilityOf(id)])) as Record<PrimaryPanelId, PrimaryPanelVisibility>;
  const key = PANEL_IDS.map((id) => `${+states[id].desktopOpen}${+states[id].mobileOpen}${+states[id].mobileFullScreen}`).join('');
  if (key !== cachedKey || !cachedStates) {
    cachedKey = key;
    cachedStates = states;
  }
  return cachedStates;
}

function subscribeAll(listener: () => void): () => void {
  const stops = UNIQUE_STORES.map((store) => store.subscribe(listener));
  return () => stops.forEach((stop) => stop());
}

const isOpen = (state: PrimaryPanelVisibility) => state.desktopOpen || state.mobileOpen;

/** The panel coordinator: keeps at most one primary panel open. Usable outside views too. */
export const primaryPanelCoordinator = {
  closeAllPanels(): void {
    for (const store of UNIQUE_STORES) store.setState(CLOSED);
  },
  openPanel(panelId: PrimaryPanelId, isTabletUp: boolean): void {
    primaryPanelCoordinator.closeAllPanels();
    PRIMARY_PANEL_STORES[panelId].setState({ desktopOpen: isTabletUp, mobileOpen: !isTabletUp });
  },
  openNav(navId: string, isTabletUp: boolean): void {
    const registration = findPrimaryPanelByNavId(navId);
    if (registration) primaryPanelCoordinator.openPanel(registration.panelId, isTabletUp);
  },
  /** Sets the named flags of one panel. */
  patchPanel(panelId: PrimaryPanelId, patch: PrimaryPanelPatch): void {
    PRIMARY_PANEL_STORES[panelId].setState(patch);
  },
  isPanelOpen: (panelId: PrimaryPanelId): boolean => isOpen(visibilityOf(panelId)),
  isNavOpen(navId: string): boolean {
    const registration = findPrimaryPanelByNavId(navId);
    return registration ? isOpen(visibilityOf(registration.panelId)) : false;
  },
  getOpenPanelIds: (): PrimaryPanelId[] => PANEL_IDS.filter((id) => isOpen(visibilityOf(id))),
};

/** Summary flags over all panels. */
export function summarisePanelStates(states: PrimaryPanelStates) {
  const all = PANEL_IDS.map((id) => states[id]);
  return {
    hasDesktopPanelOpen: all.some((state) => state.desktopOpen),
    hasMobilePanelOpen: all.some((state) => state.mobileOpen),
    hasMobileNonFullScreenPanelOpen: all.some((state) => state.mobileOpen && !state.mobileFullScreen),
    hasMobileFullScreenPanelOpen: all.some((state) => state.mobileOpen && state.mobileFullScreen),
  };
}

/** The coordinator for a view, drawing again whenever a panel opens, closes or changes form. */
export function usePrimaryPanelCoordinator() {
  const panelStates = useSyncExternalStore(subscribeAll, getPrimaryPanelStates, getPrimaryPanelStates);
  return {
    ...primaryPanelCoordinator,
    ...summarisePanelStates(panelStates),
    panelStates,
    isPanelOpen: (panelId: PrimaryPanelId) => isOpen(panelStates[panelId]),
    isNavOpen: (navId: string) => {
      const registration = findPrimaryPanelByNavId(navId);
      return registration ? isOpen(panelStates[registration.panelId]) : false;
    },
    getOpenPanelIds: () => PANEL_IDS.filter((id) => isOpen(panelStates[id])),
  };
}

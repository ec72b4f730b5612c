import { createContext, useContext, useSyncExternalStore } from 'react';
import { findPrimaryPanelByNavId, PRIMARY_PANEL_REGISTRY, type PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import type { Store } from '../../store/createStore';
import type { PrimaryPanelState, PrimaryPanelVisibility } from '../../store/primaryPanelStore';

/** The visibility records by panel id. */
export type PrimaryPanelStates = Readonly<Record<PrimaryPanelId, PrimaryPanelVisibility>>;

/** Flags that name any of the three visibility fields; the others stay. */
export type PrimaryPanelPatch = Partial<PrimaryPanelVisibility>;

/** The store of every registered panel (two panels may share one: they open and close together). */
export type PrimaryPanelStores = Readonly<Record<PrimaryPanelId, { store: Store<PrimaryPanelState> }>>;

/** Keeps at most one primary panel open. Usable outside views too. */
export interface PrimaryPanelCoordinator {
  closeAllPanels: () => void;
  openPanel: (panelId: PrimaryPanelId, isTabletUp: boolean) => void;
  /** `openPanel` for the panel with that navigation id; nothing for an unregistered id. */
  openNav: (navId: string, isTabletUp: boolean) => void;
  /** Sets the named flags of one panel. */
  patchPanel: (panelId: PrimaryPanelId, patch: PrimaryPanelPatch) => void;
  isPanelOpen: (panelId: PrimaryPanelId) => boolean;
  isNavOpen: (navId: string) => boolean;
  /** The open panels, in registry order. */
  getOpenPanelIds: () => PrimaryPanelId[];
  /** The current records; the same object until one of them changes. */
  getPanelStates: () => PrimaryPanelStates;
  /** Calls `listener` when any panel's store changes; returns the unsubscribe. */
  subscribe: (listener: () => void) => () => void;
}

const PANEL_IDS = PRIMARY_PANEL_REGISTRY.map((entry) => entry.panelId);
const CLOSED: PrimaryPanelVisibility = { desktopOpen: false, mobileOpen: false, mobileFullScreen: false };
const isOpen = (state: PrimaryPanelVisibility) => state.desktopOpen || state.mobileOpen;

/** A coordinator over the panels' stores. */
export function createPrimaryPanelCoordinator(panels: PrimaryPanelStores): PrimaryPanelCoordinator {
  const storeOf = (panelId: PrimaryPanelId) => panels[panelId].store;
  const uniqueStores = [...new Set(PANEL_IDS.map(storeOf))];
  let cachedKey = '';
  let cachedStates: PrimaryPanelStates | null = null;

  const visibilityOf = (panelId: PrimaryPanelId): PrimaryPanelVisibility => {
    const { desktopOpen, mobileOpen, mobileFullScreen } = storeOf(panelId).getState();
    return { desktopOpen, mobileOpen, mobileFullScreen };
  };

  const coordinator: PrimaryPanelCoordinator = {
    closeAllPanels() {
      for (const store of uniqueStores) store.setState(CLOSED);
    },
    openPanel(panelId, isTabletUp) {
      coordinator.closeAllPanels();
      storeOf(panelId).setState({ desktopOpen: isTabletUp, mobileOpen: !isTabletUp });
    },
    openNav(navId, isTabletUp) {
      const registration = findPrimaryPanelByNavId(navId);
      if (registration) coordinator.openPanel(registration.panelId, isTabletUp);
    },
    patchPanel(panelId, patch) {
      storeOf(panelId).setState(patch);
    },
    isPanelOpen: (panelId) => isOpen(visibilityOf(panelId)),
    isNavOpen(navId) {
      const registration = findPrimaryPanelByNavId(navId);
      return registration ? isOpen(visibilityOf(registration.panelId)) : false;
    },
    getOpenPanelIds: () => PANEL_IDS.filter((id) => isOpen(visibilityOf(id))),
    getPanelStates() {
      const states = Object.fromEntries(PANEL_IDS.map((id) => [id, visibilityOf(id)])) as Record<PrimaryPanelId, PrimaryPanelVisibility>;
      const key = PANEL_IDS.map((id) => `${+states[id].desktopOpen}${+states[id].mobileOpen}${+states[id].mobileFullScreen}`).join('');
      if (key !== cachedKey || !cachedStates) {
        cachedKey = key;
        cachedStates = states;
      }
      return cachedStates;
    },
    subscribe(listener) {
      const stops = uniqueStores.map((store) => store.subscribe(listener));
      return () => stops.forEach((stop) => stop());
    },
  };
  return coordinator;
}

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

/**
 * The application's coordinator for the views below it. The application root provides the one
 * built from the panel registration (`components/primaryPanels`); views reach it through this
 * context rather than by importing that registration, which imports the views.
 */
export const PrimaryPanelCoordinatorContext = createContext<PrimaryPanelCoordinator | null>(null);

/** The coordinator of the nearest provider; a view outside one is a programming error. */
export function usePrimaryPanelCoordinatorInstance(): PrimaryPanelCoordinator {
  const coordinator = useContext(PrimaryPanelCoordinatorContext);
  if (!coordinator) throw new Error('usePrimaryPanelCoordinator needs a PrimaryPanelCoordinatorContext provider');
  return coordinator;
}

/** The coordinator for a view, drawing again whenever a panel opens, closes or changes form. */
export function usePrimaryPanelCoordinator() {
  const coordinator = usePrimaryPanelCoordinatorInstance();
  const panelStates = useSyncExternalStore(coordinator.subscribe, coordinator.getPanelStates, coordinator.getPanelStates);
  return {
    ...coordinator,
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

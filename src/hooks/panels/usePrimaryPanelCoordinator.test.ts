import { beforeEach, describe, expect, it } from 'vitest';
import { PRIMARY_PANEL_REGISTRY, type PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { createStore } from '../../store/createStore';
import { createPrimaryPanelVisibility, type PrimaryPanelState } from '../../store/primaryPanelStore';
import { computeLeftContentLayout } from '../useLeftContentLayout';
import { createPrimaryPanelCoordinator, summarisePanelStates, type PrimaryPanelCoordinator } from './usePrimaryPanelCoordinator';

/** A coordinator over fresh stores, one per panel except `ownship`, which shares `traffic`'s. */
function createCoordinator(): PrimaryPanelCoordinator {
  const entries = PRIMARY_PANEL_REGISTRY.map(({ panelId }) => [panelId, { store: createStore<PrimaryPanelState>((set) => createPrimaryPanelVisibility(set)) }] as const);
  const panels = Object.fromEntries(entries) as Record<PrimaryPanelId, (typeof entries)[number][1]>;
  panels.ownship = panels.traffic;
  return createPrimaryPanelCoordinator(panels);
}

let coordinator: PrimaryPanelCoordinator;
beforeEach(() => {
  coordinator = createCoordinator();
});

describe('panel coordinator', () => {
  it('opens one panel at a time, in the form of the screen width', () => {
    coordinator.openNav('dispatch', true);
    coordinator.openNav('airports', true);
    expect(coordinator.getOpenPanelIds()).toEqual(['airports']);
    expect(coordinator.getPanelStates().airports).toEqual({ desktopOpen: true, mobileOpen: false, mobileFullScreen: false });
    coordinator.openPanel('search', false);
    expect(coordinator.getPanelStates().search).toEqual({ desktopOpen: false, mobileOpen: true, mobileFullScreen: false });
    expect(coordinator.getPanelStates().airports.desktopOpen).toBe(false);
  });

  it('opens panels that share a store together', () => {
    coordinator.openNav('traffic', false);
    expect([coordinator.isPanelOpen('ownship'), coordinator.isNavOpen('ownship')]).toEqual([true, true]);
    expect(coordinator.getOpenPanelIds()).toEqual(['traffic', 'ownship']);
  });

  it('knows nothing of unregistered navigation ids', () => {
    coordinator.openNav('weather', true);
    expect(coordinator.getOpenPanelIds()).toEqual([]);
    expect(coordinator.isNavOpen('weather')).toBe(false);
  });

  it('summarises sheets by form, and hands out the same records until one changes', () => {
    coordinator.openPanel('dispatch', false);
    coordinator.patchPanel('dispatch', { mobileFullScreen: true });
    const states = coordinator.getPanelStates();
    expect(summarisePanelStates(states)).toEqual({
      hasDesktopPanelOpen: false,
      hasMobilePanelOpen: true,
      hasMobileNonFullScreenPanelOpen: false,
      hasMobileFullScreenPanelOpen: true,
    });
    expect(coordinator.getPanelStates()).toBe(states);
    coordinator.closeAllPanels();
    expect(coordinator.getPanelStates()).not.toBe(states);
  });
});

describe('left-content layout', () => {
  it.each([
    { name: 'wide with a side panel', tabletUp: true, open: true, inset: 408, width: 360 },
    { name: 'wide without a panel', tabletUp: true, open: false, inset: 48, width: 0 },
    { name: 'narrow', tabletUp: false, open: true, inset: 0, width: 0 },
  ])('$name: overlay inset $inset px', ({ tabletUp, open, inset, width }) => {
    const layout = computeLeftContentLayout(tabletUp, open);
    expect([layout.overlayLeftInsetPx, layout.leftContentWidthPx, layout.leftContentOpen]).toEqual([inset, width, width > 0]);
  });
});

import { beforeEach, describe, expect, it } from 'vitest';
import { runUserBoundResets } from '../../store/userBoundResets';
import { personalPanelStore } from '../../store/personalPanelStore';
import { computeLeftContentLayout } from '../useLeftContentLayout';
import { getPrimaryPanelStates, primaryPanelCoordinator as coordinator, summarisePanelStates } from './usePrimaryPanelCoordinator';

beforeEach(() => coordinator.closeAllPanels());

describe('panel coordinator', () => {
  it('opens one panel at a time, in the form of the screen width', () => {
    coordinator.openNav('dispatch', true);
    coordinator.openNav('airports', true);
    expect(coordinator.getOpenPanelIds()).toEqual(['airports']);
    expect(getPrimaryPanelStates().airports).toEqual({ desktopOpen: true, mobileOpen: false, mobileFullScreen: false });
    coordinator.openPanel('search', false);
    expect(getPrimaryPanelStates().search).toEqual({ desktopOpen: false, mobileOpen: true, mobileFullScreen: false });
    expect(getPrimaryPanelStates().airports.desktopOpen).toBe(false);
  });

  it('opens traffic and own-ship together', () => {
    coordinator.openNav('traffic', false);
    expect([coordinator.isPanelOpen('ownship'), coordinator.isNavOpen('ownship')]).toEqual([true, true]);
    expect(coordinator.getOpenPanelIds()).toEqual(['traffic', 'ownship']);
  });

  it('knows nothing of unregistered navigation ids', () => {
    coordinator.openNav('weather', true);
    expect(coordinator.getOpenPanelIds()).toEqual([]);
    expect(coordinator.isNavOpen('weather')).toBe(false);
  });

  it('summarises sheets by form', () => {
    coordinator.openPanel('dispatch', false);
    coordinator.patchPanel('dispatch', { mobileFullScreen: true });
    expect(summarisePanelStates(getPrimaryPanelStates())).toEqual({
      hasDesktopPanelOpen: false,
      hasMobilePanelOpen: true,
      hasMobileNonFullScreenPanelOpen: false,
      hasMobileFullScreenPanelOpen: true,
    });
  });

  it('signing out puts every panel store back to its initial state', () => {
    coordinator.openPanel('personal', true);
    personalPanelStore.setState({ activeSection: 'other' as 'settings' });
    runUserBoundResets();
    expect(coordinator.getOpenPanelIds()).toEqual([]);
    expect(personalPanelStore.getState().activeSection).toBe('settings');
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

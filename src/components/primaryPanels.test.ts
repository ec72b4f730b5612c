import { beforeEach, describe, expect, it } from 'vitest';
import { PRIMARY_PANEL_REGISTRY } from '../configs/ui/primaryPanelRegistry';
import { personalPanelStore } from '../store/personalPanelStore';
import { runUserBoundResets } from '../store/userBoundResets';
import { PRIMARY_PANELS, primaryPanelCoordinator as coordinator } from './primaryPanels';

beforeEach(() => coordinator.closeAllPanels());

describe('primary panel registration', () => {
  it('binds every registered panel in navigation order; every view is drawn for one id only', () => {
    expect(PRIMARY_PANELS.map((panel) => panel.registration.panelId)).toEqual(PRIMARY_PANEL_REGISTRY.map((entry) => entry.panelId));
    const views = PRIMARY_PANELS.flatMap((panel) => (panel.View ? [panel.View] : []));
    expect(new Set(views).size).toBe(views.length);
  });

  it('opening traffic opens own-ship as well', () => {
    coordinator.openPanel('traffic', true);
    expect(coordinator.isPanelOpen('ownship')).toBe(true);
  });

  it('signing out puts every panel store back to its initial state', () => {
    coordinator.openPanel('personal', true);
    personalPanelStore.setState({ activeSection: 'other' as 'settings' });
    runUserBoundResets();
    expect(coordinator.getOpenPanelIds()).toEqual([]);
    expect(personalPanelStore.getState().activeSection).toBe('settings');
  });
});

// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { PrimaryPanelCoordinatorContext } from '../../../hooks/panels/usePrimaryPanelCoordinator';
import { i18n } from '../../../i18n';
import { apiService } from '../../../services/api/apiService';
import { pinboard } from '../../../services/charts/pinboard';
import { dispatchPanelStore } from '../../../store/dispatchPanelStore';
import { pinboardOverlayStore } from '../../../store/pinboardOverlayStore';
import { runUserBoundResets } from '../../../store/userBoundResets';
import { flush, render, type Rendered } from '../../../test/render';
import { DispatchPanel } from '../../dispatch/DispatchPanel';
import { PwaInstallProvider } from '../../pwa/PwaInstallProvider';
import { AirportsPanel } from '../../airports/AirportsPanel';
import { primaryPanelCoordinator } from '../../primaryPanels';
import { BackNavigationProvider } from './BackNavigationProvider';
import { GlobalNavigation } from './GlobalNavigation';

let view: Rendered | null = null;

/** A page as wide or as narrow as asked; the wide-screen query matches only when wide. */
function setScreen(wide: boolean): void {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: wide && query === '(min-width: 768px)',
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
}

async function renderShell() {
  view = await render(
    <PrimaryPanelCoordinatorContext value={primaryPanelCoordinator}>
      <PwaInstallProvider>
        <BackNavigationProvider>
          <GlobalNavigation />
          <AirportsPanel />
          <DispatchPanel />
        </BackNavigationProvider>
      </PwaInstallProvider>
    </PrimaryPanelCoordinatorContext>,
  );
}

const navItem = (id: string) => document.querySelector<HTMLButtonElement>(`[data-nv-nav-item="${id}"]`);
const click = (element: Element | null) => act(() => element?.dispatchEvent(new MouseEvent('click', { bubbles: true })));

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => primaryPanelCoordinator.closeAllPanels());
afterEach(() => {
  view?.unmount();
  view = null;
  runUserBoundResets();
  vi.restoreAllMocks();
});

describe('global navigation', () => {
  it('toggles a panel with its item and swaps panels with another item (wide)', async () => {
    setScreen(true);
    await renderShell();
    await click(navItem('dispatch'));
    expect(primaryPanelCoordinator.getOpenPanelIds()).toEqual(['dispatch']);
    expect(navItem('dispatch')?.getAttribute('data-active')).toBe('true');
    await click(navItem('airports'));
    expect(primaryPanelCoordinator.getOpenPanelIds()).toEqual(['airports']);
    expect(document.querySelector('[data-nv-side-panel="airports"]')?.getAttribute('data-open')).toBe('true');
    await click(navItem('airports'));
    expect(primaryPanelCoordinator.getOpenPanelIds()).toEqual([]);
    expect(document.documentElement.getAttribute('data-nv-mobile-nav-collapsed')).toBe('false');
  });

  it('closes a sheet dragged 120 px below its lowest snap and clears all three flags (narrow)', async () => {
    setScreen(false);
    await renderShell();
    const collapsedChanges = vi.fn();
    window.addEventListener('nv-mobile-nav-state-change', collapsedChanges);
    await click(navItem('dispatch'));
    expect(document.documentElement.getAttribute('data-nv-mobile-nav-collapsed')).toBe('true');
    expect(collapsedChanges).toHaveBeenCalledTimes(1);

    const sheet = document.querySelector<HTMLElement>('[data-nv-floating-panel="dispatchMobilePanel"]');
    const handle = sheet?.querySelector('[data-nv-sheet-handle]');
    const height = window.innerHeight;
    const travel = (0.7 - 0.4) * height + 120;
    // jsdom has no PointerEvent; React reads the same fields from a MouseEvent of the pointer type.
    const pointer = (type: string, clientY: number) =>
      act(() => handle?.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, clientY })));
    await pointer('pointerdown', 300);
    await pointer('pointermove', 300 + travel / 2);
    await pointer('pointermove', 300 + travel);
    await pointer('pointerup', 300 + travel);
    await flush();

    expect(document.querySelector('[data-nv-floating-panel="dispatchMobilePanel"]')).toBeNull();
    const { desktopOpen, mobileOpen, mobileFullScreen } = dispatchPanelStore.getState();
    expect({ desktopOpen, mobileOpen, mobileFullScreen }).toEqual({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
    expect(document.documentElement.getAttribute('data-nv-mobile-nav-collapsed')).toBe('false');
    window.removeEventListener('nv-mobile-nav-state-change', collapsedChanges);
  });

  it.each([
    ['wide', true],
    ['narrow', false],
  ])('shows the pinboard button (%s) only while the pinboard holds a chart, fetched once at start', async (_label, wide) => {
    setScreen(wide);
    const pinned = { pin_id: 'p1', chart_id: '11-1', created_at: '', data: { chart_id: '11-1', name: 'ILS RWY 05', type: 'APP' } };
    const get = vi.spyOn(apiService, 'userPinboardGet').mockResolvedValue({ code: 0, message: 'ok', data: { pinboard: [pinned] } });
    const post = vi.spyOn(apiService, 'userPinboardPost').mockResolvedValue({ code: 0, message: 'ok', data: null });
    await renderShell();
    await flush();
    expect(get).toHaveBeenCalledTimes(1);
    const button = navItem('pinboard');
    expect(button?.getAttribute('aria-label')).toBe('Open Pinboard');
    await click(button);
    expect(pinboardOverlayStore.getState().open).toBe(true);
    get.mockResolvedValue({ code: 0, message: 'ok', data: { pinboard: [] } });
    await act(() => pinboard.setPinned('11-1', false));
    expect(post).toHaveBeenCalledTimes(1);
    expect(navItem('pinboard')).toBeNull();
  });
});

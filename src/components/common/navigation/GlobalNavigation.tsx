import { useEffect, useState } from 'react';
import { usePinboardHasCharts } from '../../../hooks/charts/usePinboardHasCharts';
import { usePrimaryPanelCoordinator } from '../../../hooks/panels/usePrimaryPanelCoordinator';
import { useIsTabletUp } from '../../../hooks/useMediaQuery';
import { emitAppEvent, onAppEvent } from '../../../services/events/appEventBus';
import { pinboardOverlayStore } from '../../../store/pinboardOverlayStore';
import { DesktopSideNavigation } from './ui/DesktopSideNavigation';
import { MobileFloatingNavigation } from './ui/MobileFloatingNavigation';

/** Root attribute telling map controls whether the dock is out of the way. */
export const MOBILE_NAV_COLLAPSED_ATTRIBUTE = 'data-nv-mobile-nav-collapsed';

/** The navigation: a bar on wide screens, a dock on narrow ones; one panel open at a time. */
export function GlobalNavigation() {
  const isTabletUp = useIsTabletUp();
  const coordinator = usePrimaryPanelCoordinator();
  const [pickedNavId, setPickedNavId] = useState<string | null>(null);
  const [scrolledDown, setScrolledDown] = useState(false);
  const showPinboard = usePinboardHasCharts();
  const openPinboard = () => pinboardOverlayStore.getState().show();
  const activeNavId = pickedNavId !== null && coordinator.isNavOpen(pickedNavId) ? pickedNavId : null;

  function pick(navId: string) {
    if (coordinator.isNavOpen(navId)) {
      coordinator.closeAllPanels();
      setPickedNavId(null);
      return;
    }
    setPickedNavId(navId);
    coordinator.openNav(navId, isTabletUp);
  }

  const fullScreenOpen = coordinator.hasMobileFullScreenPanelOpen;
  useEffect(() => {
    if (!fullScreenOpen) {
      setScrolledDown(false);
      return;
    }
    return onAppEvent('nv-floatingpanel-scroll-direction', (payload) => setScrolledDown(payload.direction === 'down'));
  }, [fullScreenOpen]);

  const dockHidden = coordinator.hasMobileNonFullScreenPanelOpen || (fullScreenOpen && scrolledDown);
  const collapsed = !isTabletUp && dockHidden;
  useEffect(() => {
    const root = document.documentElement;
    const value = collapsed ? 'true' : 'false';
    if (root.getAttribute(MOBILE_NAV_COLLAPSED_ATTRIBUTE) === value) return;
    root.setAttribute(MOBILE_NAV_COLLAPSED_ATTRIBUTE, value);
    emitAppEvent('nv-mobile-nav-state-change');
  }, [collapsed]);

  const pinboardButton = showPinboard ? openPinboard : null;
  if (isTabletUp) return <DesktopSideNavigation activeNavId={activeNavId} onPick={pick} onOpenPinboard={pinboardButton} />;
  return (
    <MobileFloatingNavigation
      activeNavId={activeNavId}
      hidden={dockHidden}
      fullScreenOpen={fullScreenOpen}
      onPick={pick}
      onOpenPinboard={pinboardButton}
      onCloseAll={() => {
        coordinator.closeAllPanels();
        setPickedNavId(null);
      }}
    />
  );
}

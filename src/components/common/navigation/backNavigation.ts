import { PRIMARY_PANEL_REGISTRY } from '../../../configs/ui/primaryPanelRegistry';
import { PRIMARY_PANEL_STORES } from '../../../store/primaryPanelStoreRegistry';
import type { FloatingPanelStack } from '../mobile/FloatingPanel/floatingPanelStack';

/**
 * One press of the platform's back button: closes the top sheet, or first leaves full-screen
 * when the top sheet is the full-screen panel's own. Returns false when nothing was closed.
 */
export function performBackNavigation(stack: FloatingPanelStack): boolean {
  const top = stack.getTopPanelId();
  if (top === null) return false;
  const fullScreen = PRIMARY_PANEL_REGISTRY.find((entry) => {
    const state = PRIMARY_PANEL_STORES[entry.panelId].getState();
    return state.mobileOpen && state.mobileFullScreen;
  });
  if (fullScreen && top === fullScreen.mobilePanelId) PRIMARY_PANEL_STORES[fullScreen.panelId].getState().setMobileFullScreen(false);
  else stack.closeTop();
  return true;
}

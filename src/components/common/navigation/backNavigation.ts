import { PRIMARY_PANEL_REGISTRY } from '../../../configs/ui/primaryPanelRegistry';
import type { PrimaryPanelCoordinator } from '../../../hooks/panels/usePrimaryPanelCoordinator';
import type { FloatingPanelStack } from '../mobile/FloatingPanel/floatingPanelStack';

/**
 * One press of the platform's back button: closes the top sheet, or first leaves full-screen
 * when the top sheet is the full-screen panel's own. Returns false when nothing was closed.
 */
export function performBackNavigation(stack: FloatingPanelStack, panels: PrimaryPanelCoordinator): boolean {
  const top = stack.getTopPanelId();
  if (top === null) return false;
  const states = panels.getPanelStates();
  const fullScreen = PRIMARY_PANEL_REGISTRY.find(({ panelId }) => states[panelId].mobileOpen && states[panelId].mobileFullScreen);
  if (fullScreen && top === fullScreen.mobilePanelId) panels.patchPanel(fullScreen.panelId, { mobileFullScreen: false });
  else stack.closeTop();
  return true;
}

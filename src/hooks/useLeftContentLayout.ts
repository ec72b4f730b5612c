import {
  bottomToolbarMaxWidthReductionPx,
  bottomToolbarShiftPx,
  desktopSidebarWidthPx,
  globalNavWidthPx,
} from '../configs/ui/primaryPanelRegistry';
import { usePrimaryPanelCoordinator } from './panels/usePrimaryPanelCoordinator';
import { useIsTabletUp } from './useMediaQuery';

/** The left-inset figures that map overlays and toolbars keep clear of the panels. */
export interface LeftContentLayout {
  isTabletUp: boolean;
  navWidthPx: number;
  airportPanelWidthPx: number;
  leftContentOpen: boolean;
  leftContentWidthPx: number;
  overlayLeftInsetPx: number;
  bottomToolbarShiftPx: number;
  bottomToolbarMaxWidthReductionPx: number;
}

/** The figures for a screen width class and whether a side panel is open. */
export function computeLeftContentLayout(isTabletUp: boolean, hasDesktopPanelOpen: boolean): LeftContentLayout {
  const leftContentOpen = isTabletUp && hasDesktopPanelOpen;
  const leftContentWidthPx = leftContentOpen ? desktopSidebarWidthPx : 0;
  return {
    isTabletUp,
    navWidthPx: globalNavWidthPx,
    airportPanelWidthPx: desktopSidebarWidthPx,
    leftContentOpen,
    leftContentWidthPx,
    overlayLeftInsetPx: isTabletUp ? globalNavWidthPx + leftContentWidthPx : 0,
    bottomToolbarShiftPx,
    bottomToolbarMaxWidthReductionPx,
  };
}

/** The left-content layout for a view. */
export function useLeftContentLayout(): LeftContentLayout {
  const isTabletUp = useIsTabletUp();
  const { hasDesktopPanelOpen } = usePrimaryPanelCoordinator();
  return computeLeftContentLayout(isTabletUp, hasDesktopPanelOpen);
}

/** Width of the wide-screen navigation bar. */
export const globalNavWidthPx = 48;
/** Width of a wide-screen side panel. */
export const desktopSidebarWidthPx = 360;
/** How far bottom toolbars move right while a side panel is open. */
export const bottomToolbarShiftPx = 180;
/** How much narrower bottom toolbars get while a side panel is open. */
export const bottomToolbarMaxWidthReductionPx = 448;
/** Room kept free at the bottom of a full-screen sheet for the dock. */
export const mobileFullScreenBottomReservePx = 96;

/** True on tablets and up: side panels and the navigation bar instead of sheets and the dock. */
export const TABLET_UP_MEDIA_QUERY = '(min-width: 768px)';

/** The static part of a primary panel: how the navigation and the panel shell present it. */
interface PrimaryPanelRow {
  panelId: string;
  navId: string;
  labelKey: string;
  titleKey: string;
  /** Label under the dock icon; the label key when absent. */
  shortLabelKey?: string;
  /** Id of the panel's bottom sheet on narrow screens. */
  mobilePanelId: string;
  /** The navigation icon: SVG path data on a 24 × 24 grid, drawn as a line. */
  icon: string;
  showInDesktopNav: boolean;
  showInMobileDock: boolean;
}

/**
 * The primary panels in navigation order; a panel's id and navigation id come from its row
 * here. Its store and view are bound to the id once, in `components/primaryPanels`.
 */
const ROWS = [
  {
    panelId: 'airports',
    navId: 'airports',
    labelKey: 'nav.airports',
    titleKey: 'nav.airports',
    mobilePanelId: 'airportMobilePanel',
    icon: 'M3 21h18M5 21V10l7-4 7 4v11M9 21v-5h6v5M12 6V3',
    showInDesktopNav: true,
    showInMobileDock: true,
  },
  // Narrow screens reach search through the dock's own search button.
  {
    panelId: 'search',
    navId: 'search',
    labelKey: 'nav.search',
    titleKey: 'nav.search',
    mobilePanelId: 'searchMobilePanel',
    icon: 'M10.5 18a7.5 7.5 0 1 1 0-15 7.5 7.5 0 0 1 0 15zM21 21l-5.2-5.2',
    showInDesktopNav: true,
    showInMobileDock: false,
  },
  {
    panelId: 'dispatch',
    navId: 'dispatch',
    labelKey: 'nav.dispatch',
    titleKey: 'nav.dispatch',
    mobilePanelId: 'dispatchMobilePanel',
    icon: 'M8 3h8l1 3h3v15H4V6h3zM8 11h8M8 15h5',
    showInDesktopNav: true,
    showInMobileDock: true,
  },
  {
    panelId: 'airport-ops',
    navId: 'airport-ops',
    labelKey: 'nav.airportOps',
    titleKey: 'nav.airportOps',
    shortLabelKey: 'nav.airportOps',
    mobilePanelId: 'airportOpsMobilePanel',
    icon: 'M3 20l6-14h6l6 14M12 6v3M12 12v2M12 17v3',
    showInDesktopNav: true,
    showInMobileDock: true,
  },
  {
    panelId: 'traffic',
    navId: 'traffic',
    labelKey: 'nav.traffic',
    titleKey: 'nav.traffic',
    shortLabelKey: 'nav.traffic',
    mobilePanelId: 'ownshipMobilePanel',
    icon: 'M12 2l2.4 7.6H22l-6.2 4.5 2.4 7.6L12 17.2l-6.2 4.5 2.4-7.6L2 9.6h7.6z',
    showInDesktopNav: true,
    showInMobileDock: true,
  },
  // The own-aircraft side of the traffic panel, opened by its own id; it shares the traffic
  // panel's sheet (and, in components/primaryPanels, its store and view).
  {
    panelId: 'ownship',
    navId: 'ownship',
    labelKey: 'nav.ownship',
    titleKey: 'nav.ownship',
    shortLabelKey: 'nav.ownship',
    mobilePanelId: 'ownshipMobilePanel',
    icon: 'M12 2l3 9 7 3-7 1-3 7-3-7-7-1 7-3z',
    showInDesktopNav: false,
    showInMobileDock: false,
  },
  {
    panelId: 'personal',
    navId: 'profile',
    labelKey: 'nav.personal',
    titleKey: 'nav.settings',
    mobilePanelId: 'personalMobilePanel',
    icon: 'M12 12a4.5 4.5 0 1 0 0-9 4.5 4.5 0 0 0 0 9zM3.5 21a8.5 8.5 0 0 1 17 0',
    showInDesktopNav: true,
    showInMobileDock: true,
  },
] as const satisfies readonly PrimaryPanelRow[];

/** The ids of the primary panels. */
export type PrimaryPanelId = (typeof ROWS)[number]['panelId'];

/** Their navigation ids. */
export type PrimaryNavId = (typeof ROWS)[number]['navId'];

/** One primary panel: how the navigation and the panel shell present it. */
export interface PrimaryPanelRegistration extends PrimaryPanelRow {
  panelId: PrimaryPanelId;
  navId: PrimaryNavId;
}

/** The primary panels in navigation order. */
export const PRIMARY_PANEL_REGISTRY: readonly PrimaryPanelRegistration[] = ROWS;

/** The registration of `panelId`; an unknown id is a programming error. */
export function getPrimaryPanelRegistration(panelId: string): PrimaryPanelRegistration {
  const registration = PRIMARY_PANEL_REGISTRY.find((entry) => entry.panelId === panelId);
  if (!registration) throw new Error(`Missing primary panel registration for panelId: ${panelId}`);
  return registration;
}

/** The registration with navigation id `navId`, if any. */
export function findPrimaryPanelByNavId(navId: string): PrimaryPanelRegistration | undefined {
  return PRIMARY_PANEL_REGISTRY.find((entry) => entry.navId === navId);
}

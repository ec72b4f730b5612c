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

/** The seven primary panels. */
export type PrimaryPanelId = 'airports' | 'search' | 'dispatch' | 'airport-ops' | 'traffic' | 'ownship' | 'personal';

/** Their navigation ids. */
export type PrimaryNavId = 'airports' | 'search' | 'dispatch' | 'airport-ops' | 'traffic' | 'ownship' | 'profile';

/** The icon drawn for a navigation item. */
export type PrimaryPanelIcon = 'airports' | 'search' | 'dispatch' | 'airportOps' | 'traffic' | 'ownship' | 'personal';

/** One primary panel: how the navigation and the panel shell present it. */
export interface PrimaryPanelRegistration {
  panelId: PrimaryPanelId;
  navId: PrimaryNavId;
  labelKey: string;
  titleKey: string;
  /** Label under the dock icon, where it differs from nothing else. */
  shortLabelKey?: string;
  /** Id of the panel's bottom sheet on narrow screens. */
  mobilePanelId: string;
  icon: PrimaryPanelIcon;
  showInDesktopNav: boolean;
  showInMobileDock: boolean;
}

/** The primary panels in navigation order. */
export const PRIMARY_PANEL_REGISTRY: readonly PrimaryPanelRegistration[] = [
  { panelId: 'airports', navId: 'airports', labelKey: 'nav.airports', titleKey: 'nav.airports', mobilePanelId: 'airportMobilePanel', icon: 'airports', showInDesktopNav: true, showInMobileDock: true },
  // Narrow screens reach search through the dock's own search button.
  { panelId: 'search', navId: 'search', labelKey: 'nav.search', titleKey: 'nav.search', mobilePanelId: 'searchMobilePanel', icon: 'search', showInDesktopNav: true, showInMobileDock: false },
  { panelId: 'dispatch', navId: 'dispatch', labelKey: 'nav.dispatch', titleKey: 'nav.dispatch', mobilePanelId: 'dispatchMobilePanel', icon: 'dispatch', showInDesktopNav: true, showInMobileDock: true },
  { panelId: 'airport-ops', navId: 'airport-ops', labelKey: 'nav.airportOps', titleKey: 'nav.airportOps', shortLabelKey: 'nav.airportOps', mobilePanelId: 'airportOpsMobilePanel', icon: 'airportOps', showInDesktopNav: true, showInMobileDock: true },
  { panelId: 'traffic', navId: 'traffic', labelKey: 'nav.traffic', titleKey: 'nav.traffic', shortLabelKey: 'nav.traffic', mobilePanelId: 'ownshipMobilePanel', icon: 'traffic', showInDesktopNav: true, showInMobileDock: true },
  { panelId: 'ownship', navId: 'ownship', labelKey: 'nav.ownship', titleKey: 'nav.ownship', shortLabelKey: 'nav.ownship', mobilePanelId: 'ownshipMobilePanel', icon: 'ownship', showInDesktopNav: false, showInMobileDock: false },
  { panelId: 'personal', navId: 'profile', labelKey: 'nav.personal', titleKey: 'nav.settings', mobilePanelId: 'personalMobilePanel', icon: 'personal', showInDesktopNav: true, showInMobileDock: true },
];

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

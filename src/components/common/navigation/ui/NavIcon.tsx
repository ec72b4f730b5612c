import type { PrimaryPanelIcon } from '../../../../configs/ui/primaryPanelRegistry';

/** Icons of the navigation that are not panels. */
export type NavExtraIcon = 'install' | 'sun' | 'moon' | 'close';

const PATHS: Readonly<Record<PrimaryPanelIcon | NavExtraIcon, string>> = {
  airports: 'M3 21h18M5 21V10l7-4 7 4v11M9 21v-5h6v5M12 6V3',
  search: 'M10.5 18a7.5 7.5 0 1 1 0-15 7.5 7.5 0 0 1 0 15zM21 21l-5.2-5.2',
  dispatch: 'M8 3h8l1 3h3v15H4V6h3zM8 11h8M8 15h5',
  airportOps: 'M3 20l6-14h6l6 14M12 6v3M12 12v2M12 17v3',
  traffic: 'M12 2l2.4 7.6H22l-6.2 4.5 2.4 7.6L12 17.2l-6.2 4.5 2.4-7.6L2 9.6h7.6z',
  ownship: 'M12 2l3 9 7 3-7 1-3 7-3-7-7-1 7-3z',
  personal: 'M12 12a4.5 4.5 0 1 0 0-9 4.5 4.5 0 0 0 0 9zM3.5 21a8.5 8.5 0 0 1 17 0',
  install: 'M12 3v12M7 10l5 5 5-5M4 19h16',
  sun: 'M12 16a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4',
  moon: 'M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z',
  close: 'M6 6l12 12M18 6L6 18',
};

/** A line icon of the navigation. */
export function NavIcon({ name, size = 22 }: { name: PrimaryPanelIcon | NavExtraIcon; size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={PATHS[name]} />
    </svg>
  );
}

/** Icons of the navigation that are not panels (a panel's icon comes with its registration). */
export type NavExtraIcon = 'install' | 'sun' | 'moon' | 'close' | 'pin';

const EXTRA_PATHS: Readonly<Record<NavExtraIcon, string>> = {
  install: 'M12 3v12M7 10l5 5 5-5M4 19h16',
  sun: 'M12 16a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4',
  moon: 'M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z',
  close: 'M6 6l12 12M18 6L6 18',
  pin: 'M15 3l6 6-3 1-3.5 3.5L14 19l-3-3-5 5-1-1 5-5-3-3 5.5-.5L16 6z',
};

/** A line icon of the navigation: one of the extra icons by name, or a panel's own path data. */
export function NavIcon(props: ({ name: NavExtraIcon } | { path: string }) & { size?: number }) {
  const { size = 22 } = props;
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={'path' in props ? props.path : EXTRA_PATHS[props.name]} />
    </svg>
  );
}

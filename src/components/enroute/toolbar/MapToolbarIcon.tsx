/** The toolbar's glyphs. */
export type MapToolbarIconName =
  | 'layers'
  | 'airports'
  | 'airspace'
  | 'navaids'
  | 'airways'
  | 'waypoints'
  | 'geo'
  | 'traffic'
  | 'radar'
  | 'measure'
  | 'locate'
  | 'sun'
  | 'moon'
  | 'more'
  | 'check'
  | 'chevron';

const PATHS: Record<MapToolbarIconName, string> = {
  layers: 'M12 3 L21 8 L12 13 L3 8 Z M3 12.5 L12 17.5 L21 12.5 M3 16.5 L12 21.5 L21 16.5',
  airports: 'M12 4 A8 8 0 1 0 12.01 4 M12 1.5 V5 M12 19 V22.5 M1.5 12 H5 M19 12 H22.5 M12 9.5 A2.5 2.5 0 1 0 12.01 9.5',
  airspace: 'M4 8 C8 4 16 4 20 8 L20 16 C16 20 8 20 4 16 Z',
  navaids: 'M8 4.5 H16 L20 12 L16 19.5 H8 L4 12 Z M12 11 A1 1 0 1 0 12.01 11',
  airways: 'M3 19 L10 8 L15 13 L21 4 M8 19 L11 14',
  waypoints: 'M12 4 L20 19 H4 Z',
  geo: 'M3 19 L9 8 L13 14 L16 10 L21 19 Z M17 5 A2 2 0 1 0 17.01 5',
  traffic: 'M12 2.5 C13 2.5 13.5 4 13.5 6 V9 L21 13.5 V15.5 L13.5 13.5 V18 L16 20 V21.5 L12 20.5 L8 21.5 V20 L10.5 18 V13.5 L3 15.5 V13.5 L10.5 9 V6 C10.5 4 11 2.5 12 2.5 Z',
  radar: 'M12 12 L19 5 M12 3 A9 9 0 1 0 21 12 M12 7 A5 5 0 1 0 17 12',
  measure: 'M3 17 L17 3 L21 7 L7 21 Z M7 13 L9 15 M10 10 L12 12 M13 7 L15 9',
  locate: 'M12 5 A7 7 0 1 0 12.01 5 M12 1.5 V5 M12 19 V22.5 M1.5 12 H5 M19 12 H22.5 M12 10 A2 2 0 1 0 12.01 10',
  sun: 'M12 7.5 A4.5 4.5 0 1 0 12.01 7.5 M12 1.5 V4 M12 20 V22.5 M1.5 12 H4 M20 12 H22.5 M4.6 4.6 L6.4 6.4 M17.6 17.6 L19.4 19.4 M4.6 19.4 L6.4 17.6 M17.6 6.4 L19.4 4.6',
  moon: 'M20 14.5 A8.5 8.5 0 1 1 9.5 4 A7 7 0 0 0 20 14.5 Z',
  more: 'M5 12 H5.01 M12 12 H12.01 M19 12 H19.01',
  check: 'M5 12.5 L10 17.5 L19 7',
  chevron: 'M7 10 L12 15 L17 10',
};

/** A toolbar glyph, drawn in the current text colour. */
export function MapToolbarIcon({ name, size = 18 }: { name: MapToolbarIconName; size?: number }) {
  const dotted = name === 'more';
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true" focusable="false">
      <path
        d={PATHS[name]}
        fill="none"
        stroke="currentColor"
        strokeWidth={dotted ? 3.2 : 1.8}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

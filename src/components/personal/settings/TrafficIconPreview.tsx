import type { TrafficIconTheme } from '../../../utils/map/enrouteMapPreferences';

const TRAFFIC_ICON_PREVIEWS: Record<TrafficIconTheme, { own: string; other: string }> = {
  classic: { own: '#f59e0b', other: '#f8fafc' },
  simulation: { own: '#22d3ee', other: '#ffffff' },
};

/** The own and another aircraft's icon of a traffic icon theme. */
export function TrafficIconPreview({ theme }: { theme: TrafficIconTheme }) {
  const colours = TRAFFIC_ICON_PREVIEWS[theme];
  const shape =
    theme === 'classic'
      ? 'M12 2.5 C13 2.5 13.5 4 13.5 6 V9 L21 13.5 V15.5 L13.5 13.5 V18 L16 20 V21.5 L12 20.5 L8 21.5 V20 L10.5 18 V13.5 L3 15.5 V13.5 L10.5 9 V6 C10.5 4 11 2.5 12 2.5 Z'
      : 'M12 2 L20 21 L12 16.5 L4 21 Z';
  return (
    <span className="nv-settings__icons" aria-hidden="true">
      <svg viewBox="0 0 24 24" width="20" height="20">
        <path d={shape} fill={colours.own} stroke="#1f2937" strokeWidth="1.3" strokeLinejoin="round" />
      </svg>
      <svg viewBox="0 0 24 24" width="16" height="16">
        <path d={shape} fill={colours.other} stroke="#1f2937" strokeWidth="1.3" strokeLinejoin="round" />
      </svg>
    </span>
  );
}

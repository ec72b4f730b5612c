import type { Map as MapLibreMap } from 'maplibre-gl';
import { useEffect, useState } from 'react';
import { useTranslation } from '../../i18n';
import { useStore } from '../../store/createStore';
import { enrouteMapStore } from '../../store/enrouteMapStore';
import './toolbar/MapToolbar.css';

/** Resetting bearing and pitch takes this long. */
export const NORTH_RESET_DURATION_MS = 450;
const MAX_GLYPH_TILT_DEG = 70;

/** Bearing rounded to 0.1°, pitch to 0.5°; off-axis beyond half a degree of either. */
export function cameraAxis(bearing: number, pitch: number): { bearing: number; pitch: number; offAxis: boolean } {
  const roundedBearing = Math.round(bearing * 10) / 10;
  const roundedPitch = Math.round(pitch * 2) / 2;
  return { bearing: roundedBearing, pitch: roundedPitch, offAxis: Math.abs(roundedBearing) > 0.5 || roundedPitch > 0.5 };
}

function useCameraAxis(map: MapLibreMap | null) {
  const [axis, setAxis] = useState(() => cameraAxis(0, 0));
  useEffect(() => {
    if (!map) return;
    const update = () => {
      const next = cameraAxis(map.getBearing(), map.getPitch());
      setAxis((previous) =>
        previous.bearing === next.bearing && previous.pitch === next.pitch && previous.offAxis === next.offAxis ? previous : next,
      );
    };
    update();
    map.on('move', update);
    return () => {
      map.off('move', update);
    };
  }, [map]);
  return axis;
}

/** The round button that turns the map back north and flat; visible only while the camera is off-axis. */
export function NorthResetButton() {
  const { t } = useTranslation();
  const map = useStore(enrouteMapStore, (state) => state.map);
  const { bearing, pitch, offAxis } = useCameraAxis(map);
  if (!map) return null;
  const tilt = Math.min(pitch, MAX_GLYPH_TILT_DEG);
  return (
    <button
      type="button"
      className="nv-north-reset nv-map-glass"
      data-visible={offAxis ? 'true' : 'false'}
      aria-hidden={!offAxis}
      tabIndex={offAxis ? 0 : -1}
      aria-label={t('enroute.tools.resetView')}
      title={t('enroute.tools.resetView')}
      data-nv-north-reset
      onClick={() => map.easeTo({ bearing: 0, pitch: 0, duration: NORTH_RESET_DURATION_MS })}
    >
      <svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true" style={{ transform: `rotateX(${tilt}deg) rotate(${-bearing}deg)` }}>
        <path d="M12 2 L16 12 L12 10.5 L8 12 Z" fill="#e11d48" />
        <path d="M12 22 L8 12 L12 13.5 L16 12 Z" fill="currentColor" opacity="0.55" />
      </svg>
    </button>
  );
}

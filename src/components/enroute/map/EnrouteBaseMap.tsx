import 'maplibre-gl/dist/maplibre-gl.css';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from '../../../i18n';
import { BASE_MAP_CONTAINER_ID, startEnrouteBaseMap, type EnrouteBaseMapHandle } from './enrouteBaseMapController';

/** The full-window base map and its failure banner. */
export function EnrouteBaseMap() {
  const { t } = useTranslation();
  const containerRef = useRef<HTMLDivElement>(null);
  const handleRef = useRef<EnrouteBaseMapHandle | null>(null);
  const [bannerVisible, setBannerVisible] = useState(false);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const handle = startEnrouteBaseMap(container, { onBannerChange: setBannerVisible });
    handleRef.current = handle;
    return () => {
      handleRef.current = null;
      handle.dispose();
    };
  }, []);

  return (
    <>
      <div
        id={BASE_MAP_CONTAINER_ID}
        ref={containerRef}
        className="nv-enroute-map"
        data-nv-map-surface="true"
        data-nv-bleed-top
        role="region"
        aria-label={t('enroute.mapRegion')}
      />
      {bannerVisible ? (
        <div className="nv-enroute-map-banner" role="alert" data-nv-map-load-failed>
          <span>{t('enroute.mapLoadFailed')}</span>
          <button type="button" onClick={() => handleRef.current?.retry()}>
            {t('enroute.mapLoadRetry')}
          </button>
        </div>
      ) : null}
    </>
  );
}

import { useEffect } from 'react';
import { useTranslation, type TFunction } from '../../i18n';
import { useStore } from '../../store/createStore';
import { enrouteMapStore, type MapNotice } from '../../store/enrouteMapStore';

/** How long a notice stays. */
export const MAP_NOTICE_MS = 2800;

function noticeText(notice: MapNotice, t: TFunction): string {
  switch (notice.kind) {
    case 'contextSearchUnavailable':
      return t('enroute.notices.contextSearchUnavailable');
    case 'airportOpenFailed':
      return t('enroute.notices.airportOpenFailed', { ident: notice.subject ?? '' });
  }
}

/** The map's short-lived note at the point it concerns. */
export function MapNoticeBubble() {
  const { t } = useTranslation();
  const notice = useStore(enrouteMapStore, (state) => state.mapNotice);
  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => enrouteMapStore.getState().clearMapNotice(notice.id), MAP_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);
  if (!notice) return null;
  return (
    <div className="nv-map-notice nv-map-glass" role="status" style={{ left: notice.x, top: notice.y }} data-nv-map-notice={notice.kind}>
      {noticeText(notice, t)}
    </div>
  );
}

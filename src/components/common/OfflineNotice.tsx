import { useSyncExternalStore } from 'react';
import { useTranslation } from '../../i18n';
import './OfflineNotice.css';

function subscribeOnline(listener: () => void): () => void {
  window.addEventListener('online', listener);
  window.addEventListener('offline', listener);
  return () => {
    window.removeEventListener('online', listener);
    window.removeEventListener('offline', listener);
  };
}

/** Covers the page while the platform reports the device offline. */
export function OfflineNotice() {
  const { t } = useTranslation();
  const online = useSyncExternalStore(
    subscribeOnline,
    () => navigator.onLine,
    () => true,
  );
  if (online) return null;
  return (
    <div className="nv-offline" role="alert" data-nv-bleed-top>
      <svg className="nv-offline__icon" viewBox="0 0 24 24" width="72" height="72" aria-hidden="true">
        <path d="M2 8.5a15 15 0 0 1 20 0M5 12a10 10 0 0 1 14 0M8.5 15.5a5 5 0 0 1 7 0" />
        <circle cx="12" cy="19" r="1.2" />
        <path d="M3 3l18 18" className="nv-offline__slash" />
      </svg>
      <p className="nv-offline__text">{t('errors.offlineNotice')}</p>
    </div>
  );
}

import { useTranslation } from '../../i18n';
import './LoadingScreen.css';

/** A black full-screen spinner while something is being checked. */
export function LoadingScreen() {
  const { t } = useTranslation();
  const label = t('common.loading');
  return (
    <div className="nv-loading-screen" role="status" aria-live="polite" aria-busy="true" data-nv-bleed-top>
      <span className="nv-loading-screen__spinner" aria-hidden="true" />
      <span className="nv-loading-screen__label">{label}</span>
    </div>
  );
}

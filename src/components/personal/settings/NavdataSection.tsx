import { useState, type ReactNode } from 'react';
import { useTranslation } from '../../../i18n';
import { airacCacheStore } from '../../../store/airacCacheStore';
import { atcStore } from '../../../store/atcStore';
import { useStore } from '../../../store/createStore';
import { formatLongDate } from '../../../utils/i18n/formatLongDate';
import { AiracDetails } from '../AiracDetails';

/** The navigation data section: the back-end's AIRAC cycle with its details, and the sector data version. */
export function NavdataSection() {
  const { t, language } = useTranslation();
  const loading = useStore(airacCacheStore, (state) => state.loading);
  const error = useStore(airacCacheStore, (state) => state.error);
  const current = useStore(airacCacheStore, (state) => state.current);
  const sectorVersion = useStore(atcStore, (state) => state.navdataVersion);
  const [detailsOpen, setDetailsOpen] = useState(false);

  let local: ReactNode;
  if (loading) local = <p className="nv-settings__muted">{t('settings.airac.loading')}</p>;
  else if (error) local = <p className="nv-settings__error" role="alert">{error}</p>;
  else if (current) {
    local = (
      <div className="nv-settings__row">
        <div>
          <strong data-nv-airac-current>AIRAC {current.airac_name}</strong>
          <p className="nv-settings__muted">
            {formatLongDate(current.effective_date, language)} – {formatLongDate(current.expiry_date, language)}
          </p>
        </div>
        <button type="button" className="nv-settings__link-button" onClick={() => setDetailsOpen(true)} data-nv-airac-details>
          {t('common.details')}
        </button>
      </div>
    );
  } else local = <p className="nv-settings__muted">{t('common.noData')}</p>;

  return (
    <>
      <h4 className="nv-settings__subheading">{t('settings.navdata.localNavdb')}</h4>
      {local}
      <h4 className="nv-settings__subheading">{t('settings.navdata.sectorData')}</h4>
      {sectorVersion ? (
        <dl className="nv-settings__facts">
          <dt>{t('settings.navdata.versionId')}</dt>
          <dd>{sectorVersion.version_id}</dd>
          <dt>{t('settings.navdata.updateDate')}</dt>
          <dd>{formatLongDate(sectorVersion.update_date, language)}</dd>
        </dl>
      ) : (
        <p className="nv-settings__muted">{t('common.noData')}</p>
      )}
      <AiracDetails open={detailsOpen} onClose={() => setDetailsOpen(false)} />
    </>
  );
}

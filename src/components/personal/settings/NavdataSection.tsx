import { useState, type ReactNode } from 'react';
import { useTranslation } from '../../../i18n';
import { airacCacheStore } from '../../../store/airacCacheStore';
import { atcStore } from '../../../store/atcStore';
import { useStore } from '../../../store/createStore';
import type { NavdataVersion } from '../../../types/navdata';
import { formatLongDate } from '../../../utils/i18n/formatLongDate';
import { AiracDetails } from '../AiracDetails';
import { AiracExpiredBadge, AiracExpiryLine } from '../airac/AiracExpiry';

/** The command that replaces the server's navigation data (shown as it is typed). */
const IMPORT_COMMAND = 'crewdesk-server import xplane DIR';
/** The bundle the server reports while it holds no sectors; its version text is not for display. */
const NO_SECTORS_BUNDLE = 'crewdesk-sectors-none';

/** True when the version record describes imported sectors. */
export function hasSectorData(version: NavdataVersion | null): version is NavdataVersion {
  return version !== null && version.bundle_id !== NO_SECTORS_BUNDLE && version.version_id.trim() !== '';
}

/**
 * The navigation data section: the back-end's AIRAC cycle (marked when it has expired) with its
 * details, how to import newer data, and the sector data version. `now` is for tests.
 */
export function NavdataSection({ now }: { now?: number }) {
  const { t, language } = useTranslation();
  const loading = useStore(airacCacheStore, (state) => state.loading);
  const error = useStore(airacCacheStore, (state) => state.error);
  const current = useStore(airacCacheStore, (state) => state.current);
  const sectorVersion = useStore(atcStore, (state) => state.navdataVersion);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const at = now ?? Date.now();

  let local: ReactNode;
  if (loading) local = <p className="nv-settings__muted">{t('settings.airac.loading')}</p>;
  else if (error) local = <p className="nv-settings__error" role="alert">{error}</p>;
  else if (current) {
    local = (
      <div className="nv-settings__row">
        <div>
          <p className="nv-settings__cycle">
            <strong data-nv-airac-current>AIRAC {current.airac_name}</strong>
            <AiracExpiredBadge cycle={current} now={at} />
          </p>
          <p className="nv-settings__muted">
            {formatLongDate(current.effective_date, language)} – {formatLongDate(current.expiry_date, language)}
          </p>
          <AiracExpiryLine cycle={current} now={at} />
        </div>
        <button type="button" className="nv-settings__link-button" onClick={() => setDetailsOpen(true)} data-nv-airac-details>
          {t('common.details')}
        </button>
      </div>
    );
  } else local = <p className="nv-settings__muted">{t('common.noData')}</p>;

  const updated = hasSectorData(sectorVersion) ? sectorVersion.update_date.trim() : '';
  return (
    <>
      <h4 className="nv-settings__subheading">{t('settings.navdata.localNavdb')}</h4>
      {local}
      <p className="nv-settings__hint" data-nv-navdata-import>
        {t('settings.navdata.importHint')} <code className="nv-settings__code">{IMPORT_COMMAND}</code>
      </p>
      <h4 className="nv-settings__subheading">{t('settings.navdata.sectorData')}</h4>
      {hasSectorData(sectorVersion) ? (
        <dl className="nv-settings__facts" data-nv-sector-data>
          <dt>{t('settings.navdata.versionId')}</dt>
          <dd>{sectorVersion.version_id}</dd>
          {updated !== '' ? (
            <>
              <dt>{t('settings.navdata.updateDate')}</dt>
              <dd>{formatLongDate(updated, language)}</dd>
            </>
          ) : null}
        </dl>
      ) : (
        <p className="nv-settings__muted" data-nv-sector-data="none">
          {t('settings.navdata.noSectors')}
        </p>
      )}
      <AiracDetails open={detailsOpen} onClose={() => setDetailsOpen(false)} now={now} />
    </>
  );
}

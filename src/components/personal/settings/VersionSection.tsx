import { useState } from 'react';
import { APP_PRODUCT_NAME, APP_RELEASES, APP_VERSION } from '../../../configs/app/appVersionConfig';
import { useTranslation } from '../../../i18n';
import { resolveCurrentRelease } from '../../../utils/app/currentRelease';
import { formatLongDate } from '../../../utils/i18n/formatLongDate';
import { ReleaseHistory, ReleaseTag, useReleaseHighlights } from '../ReleaseHistory';

/** The version section: this release, its notes and the release history. */
export function VersionSection() {
  const { t, language } = useTranslation();
  const { release, displayVersion } = resolveCurrentRelease(APP_VERSION, APP_RELEASES);
  const highlights = useReleaseHighlights(release.version);
  const [historyOpen, setHistoryOpen] = useState(false);
  return (
    <>
      <div className="nv-settings__row">
        <div>
          <strong>{APP_PRODUCT_NAME}</strong> <ReleaseTag tag={release.tag} />
          <p className="nv-settings__muted" data-nv-app-version>
            v{displayVersion}
            {release.date ? ` · ${formatLongDate(release.date, language)}` : ''}
          </p>
        </div>
        <button type="button" className="nv-settings__link-button" onClick={() => setHistoryOpen(true)} data-nv-release-history>
          {t('common.more')}
        </button>
      </div>
      <h4 className="nv-settings__subheading">{t('settings.version.releaseNotes')}</h4>
      {highlights.length > 0 ? (
        <ul className="nv-settings__notes">
          {highlights.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      ) : (
        <p className="nv-settings__muted">{t('settings.version.noNotes')}</p>
      )}
      <ReleaseHistory open={historyOpen} onClose={() => setHistoryOpen(false)} />
    </>
  );
}

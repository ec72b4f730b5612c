import { APP_RELEASES, APP_VERSION, type AppRelease } from '../../configs/app/appVersionConfig';
import { useTranslation } from '../../i18n';
import { resolveCurrentRelease } from '../../utils/app/currentRelease';
import { formatLongDate } from '../../utils/i18n/formatLongDate';
import { versionI18nKey } from '../../utils/i18n/versionI18nKey';
import { SettingsDialog } from './SettingsDialog';

/** A release's tag badge. */
export function ReleaseTag({ tag }: { tag: AppRelease['tag'] }) {
  const { t } = useTranslation();
  return (
    <span className="nv-release__tag" data-tag={tag}>
      {t(tag === 'release' ? 'app.release.tag.release' : 'app.release.tag.preRelease')}
    </span>
  );
}

/** A release's highlights from the locale tables (none for releases without notes). */
export function useReleaseHighlights(version: string): readonly string[] {
  const { t } = useTranslation();
  return t(`app.release.notes.${versionI18nKey(version)}.highlights`, { returnObjects: true, defaultValue: [] });
}

/** The release marked current: the one the version section shows, so a build suffix ("1.7.2 R3") still finds it. */
const CURRENT_RELEASE_VERSION = resolveCurrentRelease(APP_VERSION, APP_RELEASES).release.version;

function ReleaseEntry({ release }: { release: AppRelease }) {
  const { t, language } = useTranslation();
  const highlights = useReleaseHighlights(release.version);
  return (
    <article className="nv-release" data-nv-release={release.version}>
      <header className="nv-release__header">
        <strong>v{release.version}</strong>
        <ReleaseTag tag={release.tag} />
        {release.version === CURRENT_RELEASE_VERSION ? <span className="nv-release__tag" data-tag="current">{t('app.release.tag.current')}</span> : null}
        <span className="nv-release__date">{formatLongDate(release.date, language)}</span>
      </header>
      <p className="nv-release__title">{release.title}</p>
      {highlights.length > 0 ? (
        <ul className="nv-release__notes">
          {highlights.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      ) : null}
    </article>
  );
}

/** Every release of the history, newest first. */
export function ReleaseHistory({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <SettingsDialog
      sheetId="appReleaseDetailsPanel"
      open={open}
      onClose={onClose}
      title={t('settings.version.historyTitle')}
      subtitle={t('settings.version.historySubtitle')}
      closeLabel={t('settings.version.closeHistory')}
    >
      {APP_RELEASES.map((release) => (
        <ReleaseEntry key={release.version} release={release} />
      ))}
    </SettingsDialog>
  );
}

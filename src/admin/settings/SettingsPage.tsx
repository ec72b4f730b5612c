import { t } from '../adminTexts';
import { Switch } from '../ui/Switch';

/** The console's own settings: its theme, for this page only. */
export function SettingsPage({ dark, onDarkChange }: { dark: boolean; onDarkChange: (dark: boolean) => void }) {
  return (
    <div className="adm-page" data-adm-page="settings">
      <header className="adm-page__head">
        <h1>{t('admin.settings.title')}</h1>
      </header>
      <section className="adm-card adm-settings">
        <Switch label={t('admin.settings.darkMode')} checked={dark} onChange={onDarkChange} />
        <p className="adm-muted">{t('admin.settings.darkModeHint')}</p>
      </section>
    </div>
  );
}

import { useTranslation } from '../../i18n';
import { signOut } from '../../services/api/auth/sessionLogout';
import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';
import './PersonalPanel.css';

/** The personal panel (panel id `personal`): the account section; the settings arrive with the settings work. */
export function PersonalPanel() {
  const { t } = useTranslation();
  return (
    <RegisteredPrimaryPanelShell panelId="personal">
      <section className="nv-personal__section">
        <h3 className="nv-personal__heading">{t('settings.account')}</h3>
        <button type="button" className="nv-personal__sign-out" onClick={signOut} data-nv-sign-out>
          {t('settings.signOut')}
        </button>
      </section>
    </RegisteredPrimaryPanelShell>
  );
}

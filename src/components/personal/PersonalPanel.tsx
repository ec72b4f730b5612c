import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';
import { SettingsView } from './SettingsView';

/** The personal panel (panel id `personal`): the settings view. */
export function PersonalPanel() {
  return (
    <RegisteredPrimaryPanelShell panelId="personal">
      <SettingsView />
    </RegisteredPrimaryPanelShell>
  );
}

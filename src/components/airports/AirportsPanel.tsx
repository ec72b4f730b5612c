import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';

/** The airports panel (panel id `airports`); its content arrives with the airports work. */
export function AirportsPanel() {
  return <RegisteredPrimaryPanelShell panelId="airports" />;
}

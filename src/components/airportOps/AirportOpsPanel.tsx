import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';

/** The airport operations panel (panel id `airport-ops`); its content arrives with its own work. */
export function AirportOpsPanel() {
  return <RegisteredPrimaryPanelShell panelId="airport-ops" />;
}

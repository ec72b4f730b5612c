import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';

/** The traffic and ATC panel (panel id `traffic`, sharing its store with `ownship`); its content arrives with the traffic work. */
export function TrafficPanel() {
  return <RegisteredPrimaryPanelShell panelId="traffic" />;
}

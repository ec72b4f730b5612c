import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';

/** The dispatch panel (panel id `dispatch`); its content arrives with the dispatch work. */
export function DispatchPanel() {
  return <RegisteredPrimaryPanelShell panelId="dispatch" />;
}

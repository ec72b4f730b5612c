import { RegisteredPrimaryPanelShell } from '../common/panels/RegisteredPrimaryPanelShell';

/** The search panel (panel id `search`); its content arrives with the search work. */
export function SearchPanel() {
  return <RegisteredPrimaryPanelShell panelId="search" />;
}

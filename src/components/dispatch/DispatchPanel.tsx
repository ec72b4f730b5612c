/** The dispatch panel (panel id `dispatch`); its content arrives with its own work. */
export function DispatchPanel() {
  return null;
}

/** The personal panel (panel id `personal`); its content arrives with its own work. */
export function PersonalPanel() {
  return null;
}

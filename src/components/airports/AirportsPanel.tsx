/** The airports panel (panel id `airports`); its content arrives with its own work. */
export function AirportsPanel() {
  return null;
}

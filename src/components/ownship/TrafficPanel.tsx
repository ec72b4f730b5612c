/** The traffic and ATC panel (panel id `traffic`); its content arrives with its own work. */
export function TrafficPanel() {
  return null;
}

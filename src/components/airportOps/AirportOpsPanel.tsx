/** The airport operations panel (panel id `airport-ops`); its content arrives with its own work. */
export function AirportOpsPanel() {
  return null;
}

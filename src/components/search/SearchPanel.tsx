/** The search panel (panel id `search`); its content arrives with its own work. */
export function SearchPanel() {
  return null;
}

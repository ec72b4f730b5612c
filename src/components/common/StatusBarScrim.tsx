/** The blurred band under the status bar (styled by the page's own rules). */
export function StatusBarScrim() {
  return <div className="nv-statusbar-scrim" aria-hidden="true" />;
}

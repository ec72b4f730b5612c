/** Cancels every context-menu event in the capture phase; returns the function that stops it. */
export function suppressContextMenu(target: Document = document): () => void {
  const cancel = (event: Event) => event.preventDefault();
  target.addEventListener('contextmenu', cancel, true);
  return () => target.removeEventListener('contextmenu', cancel, true);
}

// Sends clicks on external links that would open a new window (target "_blank", or a
// ctrl- or shift-click) to the system's opener instead of the web view. Every other click,
// including same-window links inside the app, is left alone.
(() => {
  'use strict';

  const host = window.__CREWDESK_HOST__;
  if (!host) return;
  const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  const anchorOf = (event) => {
    for (const node of event.composedPath()) {
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        return { href: node.href, target: node.target };
      }
      if (node instanceof SVGAElement) return { href: node.href.baseVal, target: node.target.baseVal };
    }
    return null;
  };

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = anchorOf(event);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href, document.baseURI);
    } catch {
      return;
    }
    if (!EXTERNAL_SCHEMES.has(url.protocol)) return;
    event.preventDefault();
    host.invoke('opener.openUrl', { url: url.href }).catch((error) => {
      console.error('[opener] the link could not be opened:', error);
    });
  });
})();

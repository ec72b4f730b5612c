/**
 * Whether a PDF address can be handed to the PDF reader as it is: a local file address (blob:),
 * a relative path, or an address of the page's own origin. Anything else is downloaded first,
 * so the reader never fetches from a third party with the page's credentials.
 */
export function isDirectPdfAddress(address: string, pageOrigin: string): boolean {
  const trimmed = address.trim();
  if (trimmed === '') return false;
  if (/^blob:/i.test(trimmed)) return true;
  // A scheme or a network path ("//host/…") names another place; everything else is relative.
  if (!/^[a-z][a-z0-9+.-]*:/i.test(trimmed) && !trimmed.startsWith('//')) return true;
  try {
    return new URL(trimmed, pageOrigin).origin === pageOrigin;
  } catch {
    return false;
  }
}

import type { PDFDocumentProxy } from 'pdfjs-dist';
// The worker is emitted as a file of its own next to the bundle, so it loads from the built
// files and from the desktop host's resource table alike.
import pdfWorkerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

/** An open PDF document: its page count, its pages and the release of its worker. */
export type PdfDocument = Pick<PDFDocumentProxy, 'numPages' | 'getPage' | 'destroy'>;

/**
 * Opens a PDF with pdf.js, loaded on first use so that the reader costs nothing until a PDF chart
 * is shown. Scripts inside the document are never evaluated. Aborting stops the loading.
 */
export async function loadPdfDocument(url: string, signal: AbortSignal): Promise<PdfDocument> {
  const pdfjs = await import('pdfjs-dist');
  pdfjs.GlobalWorkerOptions.workerSrc = pdfWorkerUrl;
  signal.throwIfAborted();
  const task = pdfjs.getDocument({ url, isEvalSupported: false, enableXfa: false });
  const stop = () => void task.destroy();
  signal.addEventListener('abort', stop, { once: true });
  try {
    return await task.promise;
  } finally {
    signal.removeEventListener('abort', stop);
  }
}

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { t as translate, useTranslation } from '../../i18n';
import { isAbortError } from '../../services/api/core/apiHttpError';
import { downloadChartAsset } from '../../services/charts/chartAssetDownload';
import { BUTTON_ZOOM_STEP, FIT_INSET_PX, MAX_SCALE_FACTOR, MIN_SCALE_FACTOR } from '../../utils/charts/chartViewTransform';
import { isDirectPdfAddress } from '../../utils/charts/pdfAddress';
import { loadPdfDocument, type PdfDocument } from './pdfDocument';
import { surfaceDensity } from './sketchLayerUtils';

/** Props of the PDF stage. */
export interface ChartPdfStageProps {
  /** The document's address: a local file address, or one that is downloaded first. */
  src: string;
  /** Top strip kept free above the first page. */
  fitInset?: number;
  onLoadError?: (message: string) => void;
  /** The stage draws its own close button, as a PDF chart has no header. */
  onClose?: () => void;
}

/** Horizontal room kept round the pages. */
const PAGE_GUTTER_PX = 24;

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message.trim() ? error.message : fallback);

/** One page drawn at the device's pixel density, drawn again whenever its width changes. */
function PdfPage({ document, number, count, cssWidth, onRendered }: { document: PdfDocument; number: number; count: number; cssWidth: number; onRendered: () => void }) {
  const { t } = useTranslation();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const rendered = useRef(onRendered);
  useLayoutEffect(() => {
    rendered.current = onRendered;
  }, [onRendered]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || cssWidth <= 0) return;
    let cancelled = false;
    let cancelRender: (() => void) | null = null;
    void (async () => {
      try {
        const page = await document.getPage(number);
        if (cancelled) return;
        const natural = page.getViewport({ scale: 1 });
        const viewport = page.getViewport({ scale: cssWidth / natural.width });
        const density = surfaceDensity(viewport.width, viewport.height, window.devicePixelRatio);
        canvas.width = Math.max(1, Math.floor(viewport.width * density));
        canvas.height = Math.max(1, Math.floor(viewport.height * density));
        canvas.style.width = `${Math.round(viewport.width)}px`;
        canvas.style.height = `${Math.round(viewport.height)}px`;
        const task = page.render({ canvas, viewport, transform: density === 1 ? undefined : [density, 0, 0, density, 0, 0] });
        cancelRender = () => task.cancel();
        await task.promise;
        if (!cancelled) rendered.current();
      } catch (error) {
        // A render overtaken by the next zoom step is cancelled on purpose.
        if (!cancelled) console.warn('[ChartPdfStage] page render failed:', error);
      }
    })();
    return () => {
      cancelled = true;
      cancelRender?.();
    };
  }, [document, number, cssWidth]);

  return <canvas ref={canvasRef} className="nv-chart-pdf__page" role="img" aria-label={t('chartViewer.pdf.page', { page: number, count })} data-nv-pdf-page={number} />;
}

/**
 * A PDF chart read with pdf.js: every page on a canvas, scrollable, with zoom in, zoom out and
 * fit width. The platform's own PDF frame is not relied on, and no remote page is ever framed.
 */
export function ChartPdfStage({ src, fitInset = FIT_INSET_PX, onLoadError, onClose }: ChartPdfStageProps) {
  const { t } = useTranslation();
  const scrollRef = useRef<HTMLDivElement>(null);
  const [document, setDocument] = useState<PdfDocument | null>(null);
  const [firstPageShown, setFirstPageShown] = useState(false);
  const [zoom, setZoom] = useState(1);
  const [width, setWidth] = useState(0);
  const reportError = useRef(onLoadError);
  useLayoutEffect(() => {
    reportError.current = onLoadError;
  }, [onLoadError]);

  useEffect(() => {
    const controller = new AbortController();
    let localUrl: string | null = null;
    let opened: PdfDocument | null = null;
    void (async () => {
      let url = src;
      if (!isDirectPdfAddress(src, window.location.origin)) {
        try {
          const blob = await downloadChartAsset({ url: src }, { signal: controller.signal, failureText: translate('chartViewer.errors.pdfDownload') });
          if (controller.signal.aborted) return;
          localUrl = URL.createObjectURL(blob);
          url = localUrl;
        } catch (error) {
          if (!isAbortError(error) && !controller.signal.aborted) reportError.current?.(messageOf(error, translate('chartViewer.errors.pdfLoad')));
          return;
        }
      }
      try {
        const loaded = await loadPdfDocument(url, controller.signal);
        if (controller.signal.aborted) {
          void loaded.destroy();
          return;
        }
        opened = loaded;
        setDocument(loaded);
      } catch (error) {
        if (!controller.signal.aborted) {
          console.warn('[ChartPdfStage] document failed to load:', error);
          reportError.current?.(translate('chartViewer.errors.pdfLoad'));
        }
      }
    })();
    return () => {
      controller.abort();
      if (opened) void opened.destroy();
      if (localUrl) URL.revokeObjectURL(localUrl);
      setDocument(null);
      setFirstPageShown(false);
    };
  }, [src]);

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const measure = () => setWidth(Math.max(0, element.clientWidth - 2 * PAGE_GUTTER_PX));
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const step = (factor: number) => setZoom((current) => Math.min(MAX_SCALE_FACTOR, Math.max(MIN_SCALE_FACTOR, current * factor)));
  const pageWidth = Math.round(width * zoom);
  const pages = document ? Array.from({ length: document.numPages }, (_, index) => index + 1) : [];

  return (
    <div className="nv-chart-pdf" data-nv-chart-stage="pdf" data-nv-pdf-zoom={zoom.toFixed(4)}>
      <div className="nv-chart-pdf__toolbar" role="toolbar" aria-label={t('chartViewer.pdf.toolbar')}>
        <button type="button" className="nv-chart-toolbar__button" title={t('chartViewer.toolbar.zoomOut')} aria-label={t('chartViewer.toolbar.zoomOut')} onClick={() => step(1 / BUTTON_ZOOM_STEP)} data-nv-chart-tool="zoomOut">
          <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
            <path d="M5 12h14" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
          </svg>
        </button>
        <button type="button" className="nv-chart-toolbar__button" title={t('chartViewer.toolbar.zoomIn')} aria-label={t('chartViewer.toolbar.zoomIn')} onClick={() => step(BUTTON_ZOOM_STEP)} data-nv-chart-tool="zoomIn">
          <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
            <path d="M5 12h14M12 5v14" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
          </svg>
        </button>
        <button
          type="button"
          className="nv-chart-toolbar__button"
          title={t('chartViewer.toolbar.fitWidth')}
          aria-label={t('chartViewer.toolbar.fitWidth')}
          aria-pressed={zoom === 1}
          onClick={() => setZoom(1)}
          data-nv-chart-tool="fitWidth"
        >
          <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
            <path d="M3 12h18M6 9l-3 3 3 3M18 9l3 3-3 3M3 4v16M21 4v16" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </button>
        {onClose ? (
          <button type="button" className="nv-chart-toolbar__button" title={t('chartViewer.close')} aria-label={t('chartViewer.close')} onClick={onClose} data-nv-chart-close>
            <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
              <path d="M6 6l12 12M18 6 6 18" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
            </svg>
          </button>
        ) : null}
      </div>
      <div ref={scrollRef} className="nv-chart-pdf__scroll" style={{ paddingTop: fitInset }} tabIndex={0}>
        {document
          ? pages.map((number) => (
              <PdfPage
                key={number}
                document={document}
                number={number}
                count={pages.length}
                cssWidth={pageWidth}
                onRendered={() => {
                  if (number === 1) setFirstPageShown(true);
                }}
              />
            ))
          : null}
      </div>
      {!firstPageShown ? (
        <div className="nv-chart-viewer__status nv-chart-pdf__loading" role="status">
          <span className="nv-chart-viewer__spinner" aria-hidden="true" />
          {t('chartViewer.errors.pdfLoading')}
        </div>
      ) : null}
    </div>
  );
}

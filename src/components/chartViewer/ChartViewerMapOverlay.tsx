import { useEffect, useRef } from 'react';
import { useLeftContentLayout } from '../../hooks/useLeftContentLayout';
import { useTranslation } from '../../i18n';
import { resolveVariant } from '../../services/charts/resolveVariant';
import { chartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { useStore } from '../../store/createStore';
import { FIT_INSET_PX, HEADER_HEIGHT_PX } from '../../utils/charts/chartViewTransform';
import { ChartViewer } from './ChartViewer';
import './ChartViewer.css';

/**
 * The chart viewer window over the map, right of the navigation and any open side panel (the
 * whole screen on phones): loading, the error, or the chart, under a header with Close.
 */
export function ChartViewerMapOverlay() {
  const { t } = useTranslation();
  const phase = useStore(chartViewerOverlayStore, (state) => state.phase);
  const title = useStore(chartViewerOverlayStore, (state) => state.title);
  const chartId = useStore(chartViewerOverlayStore, (state) => state.chartId);
  const source = useStore(chartViewerOverlayStore, (state) => state.source);
  const variant = useStore(chartViewerOverlayStore, (state) => state.variant);
  const error = useStore(chartViewerOverlayStore, (state) => state.error);
  const generation = useStore(chartViewerOverlayStore, (state) => state.generation);
  const { overlayLeftInsetPx } = useLeftContentLayout();
  const dialogRef = useRef<HTMLDivElement>(null);
  const open = phase !== 'closed';

  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      chartViewerOverlayStore.getState().close();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [open]);

  // The dialog takes the focus when it opens, so keys reach it and screen readers announce it.
  useEffect(() => {
    if (open) dialogRef.current?.focus({ preventScroll: true });
  }, [open]);

  if (!open) return null;
  const close = () => chartViewerOverlayStore.getState().close();
  const pdf = phase === 'ready' && source !== null && resolveVariant(source, variant) === 'pdf';

  return (
    <div
      ref={dialogRef}
      className="nv-chart-viewer"
      role="dialog"
      aria-modal="true"
      aria-label={t('chartViewer.title')}
      tabIndex={-1}
      style={{ left: overlayLeftInsetPx }}
      data-nv-chart-viewer={phase}
      data-nv-chart-id={chartId ?? undefined}
    >
      <div className="nv-chart-viewer__body">
        {phase === 'loading' ? (
          <div className="nv-chart-viewer__status" role="status">
            <span className="nv-chart-viewer__spinner" aria-hidden="true" />
            {t('chartViewer.loading')}
          </div>
        ) : null}
        {phase === 'error' ? (
          <p className="nv-chart-viewer__error" role="alert" data-nv-chart-error>
            {error}
          </p>
        ) : null}
        {phase === 'ready' && source !== null ? (
          <ChartViewer
            source={source}
            variant={variant}
            annotationKey={chartId}
            fitInset={FIT_INSET_PX}
            onClose={close}
            onLoadError={(message) => chartViewerOverlayStore.getState().markError(message, generation)}
          />
        ) : null}
      </div>
      {pdf ? (
        <div className="nv-chart-viewer__strip" style={{ height: HEADER_HEIGHT_PX }} aria-hidden="true" />
      ) : (
        <header className="nv-chart-viewer__header" style={{ height: HEADER_HEIGHT_PX }} data-nv-chart-header>
          <button type="button" className="nv-chart-viewer__close" onClick={close} aria-label={t('chartViewer.close')} title={t('chartViewer.close')} data-nv-chart-close>
            <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
              <path d="M6 6l12 12M18 6 6 18" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
            </svg>
          </button>
          <h2 className="nv-chart-viewer__title" title={title}>
            {title}
          </h2>
          <span className="nv-chart-viewer__spacer" aria-hidden="true" />
        </header>
      )}
    </div>
  );
}

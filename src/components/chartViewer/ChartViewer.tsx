import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from '../../i18n';
import { resolveVariant } from '../../services/charts/resolveVariant';
import type { ChartViewerSource, ChartViewerVariant } from '../../store/chartViewerOverlayStore';
import { FIT_INSET_PX } from '../../utils/charts/chartViewTransform';
import { ChartImageStage } from './ChartImageStage';
import { ChartPdfStage } from './ChartPdfStage';

/** Props of the chart viewer. */
export interface ChartViewerProps {
  source: ChartViewerSource;
  variant?: ChartViewerVariant;
  /** Key of the chart's marks: the chart id; without one the image address keys them. */
  annotationKey?: string | null;
  fitInset?: number;
  onLoadError?: (message: string) => void;
  /** Closes the viewer; the PDF stage shows its own close button with it. */
  onClose?: () => void;
  /** The map preview toggle for a chart with a georeference. */
  mapPreview?: { active: boolean; onToggle: () => void };
  /** Layers over an image chart in its own pixels. */
  children?: ReactNode;
}

/** A file as a temporary local address, released when the file changes or the viewer goes. */
function useSourceAddress(source: ChartViewerSource): string | null {
  const [local, setLocal] = useState<{ blob: Blob; url: string } | null>(null);
  useEffect(() => {
    if (typeof source === 'string') return;
    const url = URL.createObjectURL(source);
    setLocal({ blob: source, url });
    return () => {
      URL.revokeObjectURL(url);
      setLocal(null);
    };
  }, [source]);
  if (typeof source === 'string') return source;
  return local?.blob === source ? local.url : null;
}

/** Shows a chart file or address as an image chart or a PDF chart. */
export function ChartViewer({ source, variant = 'auto', annotationKey = null, fitInset = FIT_INSET_PX, onLoadError, onClose, mapPreview, children }: ChartViewerProps) {
  const { t } = useTranslation();
  const address = useSourceAddress(source);
  if (!address) {
    return (
      <div className="nv-chart-viewer__status" role="status" data-nv-chart-preparing>
        <span className="nv-chart-viewer__spinner" aria-hidden="true" />
        {t('chartViewer.preparing')}
      </div>
    );
  }
  if (resolveVariant(source, variant) === 'pdf') {
    return <ChartPdfStage src={address} fitInset={fitInset} onLoadError={onLoadError} onClose={onClose} />;
  }
  const key = annotationKey ?? address;
  return (
    <ChartImageStage key={key} src={address} annotationKey={key} fitInset={fitInset} onLoadError={onLoadError} mapPreview={mapPreview}>
      {children}
    </ChartImageStage>
  );
}

import type { ReactNode } from 'react';
import { useTranslation } from '../../i18n';
import type { FitMode } from '../../utils/charts/chartViewTransform';
import type { SketchTool } from './sketchLayerUtils';

/** Icon paths on a 24 × 24 grid, drawn as lines. */
const ICONS = {
  zoomIn: 'M10.5 17a6.5 6.5 0 1 1 0-13 6.5 6.5 0 0 1 0 13zM20 20l-4.8-4.8M10.5 7.5v6M7.5 10.5h6',
  zoomOut: 'M10.5 17a6.5 6.5 0 1 1 0-13 6.5 6.5 0 0 1 0 13zM20 20l-4.8-4.8M7.5 10.5h6',
  rotate: 'M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7',
  fitWidth: 'M3 12h18M6 9l-3 3 3 3M18 9l3 3-3 3M3 4v16M21 4v16',
  fitHeight: 'M12 3v18M9 6l3-3 3 3M9 18l3 3 3-3M4 3h16M4 21h16',
  contain: 'M4 4h16v16H4zM8 8h8v8H8z',
  cover: 'M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5',
  resetView: 'M4 12a8 8 0 1 0 2.3-5.7M4 4v5h5',
  mapPreview: 'M9 4 3 6v14l6-2 6 2 6-2V4l-6 2-6-2zM9 4v14M15 6v14',
  draw: 'M4 20h4L19 9l-4-4L4 16v4zM13.5 6.5l4 4',
  erase: 'M7 20h13M5.5 14.5 14 6l5 5-8.5 8.5H8l-2.5-2.5a1.4 1.4 0 0 1 0-2zM10 10l5 5',
  undo: 'M9 14 4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3',
  clear: 'M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3',
} as const;

function ToolButton({
  icon,
  label,
  onClick,
  pressed,
  disabled,
  name,
}: {
  icon: keyof typeof ICONS;
  label: string;
  onClick: () => void;
  pressed?: boolean;
  disabled?: boolean;
  name: string;
}): ReactNode {
  return (
    <button
      type="button"
      className="nv-chart-toolbar__button"
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
      data-nv-chart-tool={name}
    >
      <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
        <path d={ICONS[icon]} fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
      </svg>
    </button>
  );
}

/** What the toolbar shows and does. */
export interface ImageToolbarProps {
  tool: SketchTool;
  fitMode: FitMode | null;
  canUndo: boolean;
  hasMarks: boolean;
  onZoomIn: () => void;
  onZoomOut: () => void;
  onRotate: () => void;
  onFit: (mode: FitMode) => void;
  onReset: () => void;
  onToolChange: (tool: SketchTool) => void;
  onUndo: () => void;
  onClear: () => void;
  /** The map preview toggle; only given for a chart with a georeference. */
  mapPreview?: { active: boolean; onToggle: () => void };
}

const FITS: readonly { mode: FitMode; icon: keyof typeof ICONS; labelKey: string }[] = [
  { mode: 'fitWidth', icon: 'fitWidth', labelKey: 'chartViewer.toolbar.fitWidth' },
  { mode: 'fitHeight', icon: 'fitHeight', labelKey: 'chartViewer.toolbar.fitHeight' },
  { mode: 'contain', icon: 'contain', labelKey: 'chartViewer.toolbar.contain' },
  { mode: 'cover', icon: 'cover', labelKey: 'chartViewer.toolbar.cover' },
];

/** The image stage's tools at the right edge: view controls, then the marking tools. */
export function ImageToolbar(props: ImageToolbarProps) {
  const { t } = useTranslation();
  const toggle = (tool: Exclude<SketchTool, 'none'>) => props.onToolChange(props.tool === tool ? 'none' : tool);
  return (
    <div className="nv-chart-toolbar" role="toolbar" aria-orientation="vertical" aria-label={t('chartViewer.toolbar.label')} data-nv-chart-toolbar>
      <ToolButton name="zoomIn" icon="zoomIn" label={t('chartViewer.toolbar.zoomIn')} onClick={props.onZoomIn} />
      <ToolButton name="zoomOut" icon="zoomOut" label={t('chartViewer.toolbar.zoomOut')} onClick={props.onZoomOut} />
      <ToolButton name="rotate" icon="rotate" label={t('chartViewer.toolbar.rotate')} onClick={props.onRotate} />
      {FITS.map((fit) => (
        <ToolButton
          key={fit.mode}
          name={fit.mode}
          icon={fit.icon}
          label={t(fit.labelKey)}
          pressed={props.fitMode === fit.mode}
          onClick={() => props.onFit(fit.mode)}
        />
      ))}
      <ToolButton name="resetView" icon="resetView" label={t('chartViewer.toolbar.resetView')} onClick={props.onReset} />
      {props.mapPreview ? (
        <ToolButton
          name="mapPreview"
          icon="mapPreview"
          label={t('chartViewer.toolbar.mapPreview')}
          pressed={props.mapPreview.active}
          onClick={props.mapPreview.onToggle}
        />
      ) : null}
      <span className="nv-chart-toolbar__divider" role="separator" />
      <ToolButton
        name="draw"
        icon="draw"
        label={t(props.tool === 'draw' ? 'chartViewer.toolbar.drawOff' : 'chartViewer.toolbar.draw')}
        pressed={props.tool === 'draw'}
        onClick={() => toggle('draw')}
      />
      <ToolButton
        name="erase"
        icon="erase"
        label={t(props.tool === 'erase' ? 'chartViewer.toolbar.eraseOff' : 'chartViewer.toolbar.erase')}
        pressed={props.tool === 'erase'}
        onClick={() => toggle('erase')}
      />
      <ToolButton name="undo" icon="undo" label={t('chartViewer.toolbar.undo')} disabled={!props.canUndo} onClick={props.onUndo} />
      <ToolButton name="clear" icon="clear" label={t('chartViewer.toolbar.clear')} disabled={!props.hasMarks} onClick={props.onClear} />
    </div>
  );
}

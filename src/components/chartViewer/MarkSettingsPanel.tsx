import { useId } from 'react';
import { useTranslation } from '../../i18n';
import type { BrushType } from '../../utils/charts/chartViewTransform';
import { BRUSH_PRESETS, BRUSH_SIZE_RANGE, BRUSH_TYPES, ERASER_SIZE_RANGE, normaliseColor } from './sketchLayerUtils';

/** The settings the side panel edits. */
export interface MarkSettings {
  brushColor: string;
  brushSize: number;
  brushType: BrushType;
  eraserSize: number;
}

/** Props of the side panel. */
export interface MarkSettingsPanelProps {
  tool: 'draw' | 'erase';
  settings: MarkSettings;
  onChange: (patch: Partial<MarkSettings>) => void;
  /** A size slider is being dragged (true) or let go (false): the cursor circle previews the size meanwhile. */
  onSizePreview: (active: boolean) => void;
}

/** The marking settings beside the toolbar: brush colour, thickness and type, or the eraser's size. */
export function MarkSettingsPanel({ tool, settings, onChange, onSizePreview }: MarkSettingsPanelProps) {
  const { t } = useTranslation();
  const id = useId();
  const previewHandlers = {
    onPointerDown: () => onSizePreview(true),
    onPointerUp: () => onSizePreview(false),
    onPointerCancel: () => onSizePreview(false),
    onBlur: () => onSizePreview(false),
  };

  if (tool === 'erase') {
    return (
      <section className="nv-chart-settings" aria-label={t('chartViewer.toolbar.eraseSettings')} data-nv-chart-settings="erase">
        <h3 className="nv-chart-settings__title">{t('chartViewer.toolbar.eraseSettings')}</h3>
        <label className="nv-chart-settings__label" htmlFor={`${id}-eraser`}>
          {t('chartViewer.toolbar.size')}
          <output className="nv-chart-settings__value">{settings.eraserSize}</output>
        </label>
        <input
          id={`${id}-eraser`}
          type="range"
          min={ERASER_SIZE_RANGE.min}
          max={ERASER_SIZE_RANGE.max}
          value={settings.eraserSize}
          onChange={(event) => onChange({ eraserSize: Number(event.target.value) })}
          {...previewHandlers}
          data-nv-chart-setting="eraserSize"
        />
      </section>
    );
  }

  const color = normaliseColor(settings.brushColor);
  return (
    <section className="nv-chart-settings" aria-label={t('chartViewer.toolbar.settings')} data-nv-chart-settings="draw">
      <h3 className="nv-chart-settings__title">{t('chartViewer.toolbar.settings')}</h3>
      <fieldset className="nv-chart-settings__group">
        <legend className="nv-chart-settings__label">{t('chartViewer.toolbar.color')}</legend>
        <div className="nv-chart-settings__swatches">
          {BRUSH_PRESETS.map((preset) => (
            <button
              key={preset.color}
              type="button"
              className="nv-chart-settings__swatch"
              style={{ backgroundColor: preset.color }}
              title={t(preset.nameKey)}
              aria-label={t(preset.nameKey)}
              aria-pressed={color === preset.color}
              onClick={() => onChange({ brushColor: preset.color })}
              data-nv-chart-color={preset.color}
            />
          ))}
          <input
            type="color"
            className="nv-chart-settings__picker"
            value={color}
            title={t('chartViewer.toolbar.customColor')}
            aria-label={t('chartViewer.toolbar.customColor')}
            onChange={(event) => onChange({ brushColor: normaliseColor(event.target.value) })}
            data-nv-chart-setting="customColor"
          />
        </div>
      </fieldset>
      <label className="nv-chart-settings__label" htmlFor={`${id}-thickness`}>
        {t('chartViewer.toolbar.thickness')}
        <output className="nv-chart-settings__value">{settings.brushSize}</output>
      </label>
      <input
        id={`${id}-thickness`}
        type="range"
        min={BRUSH_SIZE_RANGE.min}
        max={BRUSH_SIZE_RANGE.max}
        value={settings.brushSize}
        onChange={(event) => onChange({ brushSize: Number(event.target.value) })}
        {...previewHandlers}
        data-nv-chart-setting="brushSize"
      />
      <fieldset className="nv-chart-settings__group">
        <legend className="nv-chart-settings__label">{t('chartViewer.toolbar.type')}</legend>
        <div className="nv-chart-settings__types" role="radiogroup" aria-label={t('chartViewer.toolbar.type')}>
          {BRUSH_TYPES.map((entry) => (
            <button
              key={entry.type}
              type="button"
              role="radio"
              aria-checked={settings.brushType === entry.type}
              className="nv-chart-settings__type"
              onClick={() => onChange({ brushType: entry.type })}
              data-nv-chart-brush={entry.type}
            >
              {t(entry.labelKey)}
            </button>
          ))}
        </div>
      </fieldset>
    </section>
  );
}

import type { ChartMark, ChartMarksSnapshot } from '../../store/chartAnnotationsStore';
import { strokeStyle, strokeWidth, type BrushType } from '../../utils/charts/chartViewTransform';

/** The marking tool in use; `none` pans and zooms. */
export type SketchTool = 'none' | 'draw' | 'erase';

/** The preset brush colours with the key of their name. */
export const BRUSH_PRESETS = [
  { color: '#ef4444', nameKey: 'chartViewer.colors.red' },
  { color: '#f59e0b', nameKey: 'chartViewer.colors.amber' },
  { color: '#3b82f6', nameKey: 'chartViewer.colors.blue' },
  { color: '#16a34a', nameKey: 'chartViewer.colors.green' },
  { color: '#111827', nameKey: 'chartViewer.colors.black' },
] as const;

/** Brush thickness slider bounds. */
export const BRUSH_SIZE_RANGE = { min: 2, max: 24 } as const;
/** Eraser size slider bounds. */
export const ERASER_SIZE_RANGE = { min: 4, max: 48 } as const;

/** The brush types in the order the settings offer them, with the key of their label. */
export const BRUSH_TYPES: readonly { type: BrushType; labelKey: string }[] = [
  { type: 'pen', labelKey: 'chartViewer.toolbar.pen' },
  { type: 'marker', labelKey: 'chartViewer.toolbar.marker' },
  { type: 'calligraphy', labelKey: 'chartViewer.toolbar.brush' },
];

/** Settings and marks of a chart nothing has been drawn on yet. */
export const EMPTY_SNAPSHOT: ChartMarksSnapshot = {
  actions: [],
  brushColor: '#ef4444',
  brushSize: 4,
  brushType: 'pen',
  eraserSize: 12,
};

/**
 * The largest backing store of the marks surface in device pixels. A chart scan can be several
 * thousand pixels on a side; at two or three device pixels per pixel the canvas would need
 * hundreds of megabytes, so the density gives way first.
 */
export const MAX_SURFACE_PIXELS = 16_777_216;

/** Device pixels per chart pixel of the marks surface: the screen's density, capped by the surface bound. */
export function surfaceDensity(width: number, height: number, devicePixelRatio: number): number {
  const ratio = Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  const area = width * height;
  if (area <= 0) return ratio;
  return Math.min(ratio, Math.sqrt(MAX_SURFACE_PIXELS / area));
}

/** The tool a mark paints with: the eraser, or its brush type. */
export function markTool(mark: Pick<ChartMark, 'mode' | 'brush'>): BrushType | 'eraser' {
  return mark.mode === 'erase' ? 'eraser' : mark.brush.type;
}

/** Width of a mark in chart pixels. */
export function markWidth(mark: Pick<ChartMark, 'mode' | 'brush'>): number {
  return strokeWidth(markTool(mark), mark.brush.size);
}

/** A valid #rrggbb colour, or the default brush colour. */
export function normaliseColor(color: string): string {
  return /^#[0-9a-f]{6}$/i.test(color) ? color.toLowerCase() : EMPTY_SNAPSHOT.brushColor;
}

/** The 2-D drawing calls the marks need; a canvas context has them all. */
export type MarksContext = Pick<
  CanvasRenderingContext2D,
  | 'setTransform'
  | 'clearRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'stroke'
  | 'save'
  | 'restore'
  | 'globalAlpha'
  | 'globalCompositeOperation'
  | 'lineCap'
  | 'lineJoin'
  | 'lineWidth'
  | 'strokeStyle'
>;

/**
 * Paints the marks in order onto a surface of `width` × `height` chart pixels at `density`
 * device pixels each. A one-point stroke is drawn as a dot, so a tap leaves a mark.
 */
export function paintMarks(context: MarksContext, marks: readonly ChartMark[], width: number, height: number, density: number): void {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, Math.ceil(width * density), Math.ceil(height * density));
  context.setTransform(density, 0, 0, density, 0, 0);
  for (const mark of marks) {
    const [first, ...rest] = mark.points;
    if (!first) continue;
    const tool = markTool(mark);
    const look = strokeStyle(tool);
    context.save();
    context.globalAlpha = look.opacity;
    context.globalCompositeOperation = look.composite;
    context.lineCap = look.lineCap;
    context.lineJoin = look.lineJoin;
    context.lineWidth = strokeWidth(tool, mark.brush.size);
    context.strokeStyle = mark.mode === 'erase' ? '#000000' : mark.brush.color;
    context.beginPath();
    context.moveTo(first.x, first.y);
    if (rest.length === 0) context.lineTo(first.x + 0.01, first.y);
    for (const point of rest) context.lineTo(point.x, point.y);
    context.stroke();
    context.restore();
  }
}

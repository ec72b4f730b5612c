import { forwardRef } from 'react';
import type { Point } from '../../utils/charts/chartViewTransform';
import type { SketchTool } from './sketchLayerUtils';

/** Where the cursor circle stands: its centre in viewport pixels. */
export function cursorTransform(point: Point): string {
  return `translate(${point.x}px, ${point.y}px) translate(-50%, -50%)`;
}

/** Props of the tool cursor. */
export interface SketchToolCursorProps {
  tool: Exclude<SketchTool, 'none'>;
  /** Stroke width on screen. */
  diameter: number;
  color: string;
  /** While a size slider is dragged the circle stands here as a preview; else the stage moves it with the pointer. */
  previewAt: Point | null;
}

/** The circle that stands in for the pointer while a marking tool is active. */
export const SketchToolCursor = forwardRef<HTMLDivElement, SketchToolCursorProps>(function SketchToolCursor(
  { tool, diameter, color, previewAt },
  ref,
) {
  const size = Math.max(2, diameter);
  return (
    <div
      ref={ref}
      className={`nv-chart-cursor nv-chart-cursor--${tool}`}
      style={{
        width: size,
        height: size,
        ...(tool === 'draw' ? { borderColor: color, backgroundColor: `${color}26` } : {}),
        ...(previewAt ? { transform: cursorTransform(previewAt), visibility: 'visible' } : {}),
      }}
      aria-hidden="true"
      data-nv-chart-cursor={tool}
      data-nv-preview={previewAt ? 'true' : undefined}
    />
  );
});

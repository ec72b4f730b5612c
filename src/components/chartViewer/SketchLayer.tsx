import { useEffect, useRef } from 'react';
import type { ChartMark } from '../../store/chartAnnotationsStore';
import { paintMarks, surfaceDensity } from './sketchLayerUtils';

/** The marks over the chart image: a canvas of the image's natural size, sharp on the screen it is on. */
export function SketchLayer({ marks, width, height }: { marks: readonly ChartMark[]; width: number; height: number }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const density = surfaceDensity(width, height, typeof window === 'undefined' ? 1 : window.devicePixelRatio);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext('2d');
    if (!canvas || !context) return;
    const deviceWidth = Math.max(1, Math.round(width * density));
    const deviceHeight = Math.max(1, Math.round(height * density));
    if (canvas.width !== deviceWidth) canvas.width = deviceWidth;
    if (canvas.height !== deviceHeight) canvas.height = deviceHeight;
    paintMarks(context, marks, width, height, density);
  }, [marks, width, height, density]);

  return <canvas ref={canvasRef} className="nv-chart-stage__marks" style={{ width, height }} aria-hidden="true" data-nv-chart-marks={marks.length} />;
}

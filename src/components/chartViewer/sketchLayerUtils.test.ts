import { describe, expect, it } from 'vitest';
import type { ChartMark } from '../../store/chartAnnotationsStore';
import { MAX_SURFACE_PIXELS, paintMarks, surfaceDensity, type MarksContext } from './sketchLayerUtils';

/** A drawing surface that records each stroke's look and path. */
function createRecordingContext() {
  const strokes: { width: number; alpha: number; composite: string; cap: string; join: string; color: string; path: string[] }[] = [];
  let path: string[] = [];
  const context = {
    globalAlpha: 1,
    globalCompositeOperation: 'source-over',
    lineCap: 'butt',
    lineJoin: 'miter',
    lineWidth: 1,
    strokeStyle: '#000000',
    setTransform: () => {},
    clearRect: () => {},
    save: () => {},
    restore: () => {},
    beginPath: () => {
      path = [];
    },
    moveTo: (x: number, y: number) => void path.push(`M${x},${y}`),
    lineTo: (x: number, y: number) => void path.push(`L${x},${y}`),
    stroke: () => {
      const { lineWidth, globalAlpha, globalCompositeOperation, lineCap, lineJoin, strokeStyle } = context;
      strokes.push({ width: lineWidth, alpha: globalAlpha, composite: globalCompositeOperation, cap: lineCap, join: lineJoin, color: String(strokeStyle), path });
    },
  };
  return { context: context as unknown as MarksContext, strokes };
}

const mark = (mode: ChartMark['mode'], type: ChartMark['brush']['type'], size: number): ChartMark => ({
  mode,
  brush: { color: '#3b82f6', size, type },
  points: [
    { x: 1, y: 2 },
    { x: 30, y: 40 },
  ],
});

describe('painting marks', () => {
  it.each([
    ['pen', mark('draw', 'pen', 4), { width: 4, alpha: 0.95, cap: 'round', join: 'round', composite: 'source-over', color: '#3b82f6' }],
    ['marker', mark('draw', 'marker', 10), { width: 18, alpha: 0.38, cap: 'round', join: 'round', composite: 'source-over' }],
    ['brush', mark('draw', 'calligraphy', 10), { width: 9, alpha: 0.88, cap: 'square', join: 'miter', composite: 'source-over' }],
    ['eraser', mark('erase', 'pen', 2), { width: 4, alpha: 1, cap: 'round', join: 'round', composite: 'destination-out' }],
  ])('a %s stroke is painted as a polyline with its own look', (_, drawn, look) => {
    const { context, strokes } = createRecordingContext();
    paintMarks(context, [drawn], 100, 100, 2);
    expect(strokes).toHaveLength(1);
    expect(strokes[0]).toMatchObject({ ...look, path: ['M1,2', 'L30,40'] });
  });

  it('paints in order, a tap as a dot, and skips a mark without points', () => {
    const { context, strokes } = createRecordingContext();
    paintMarks(context, [mark('draw', 'pen', 4), { ...mark('erase', 'pen', 12), points: [] }, { ...mark('erase', 'pen', 12), points: [{ x: 5, y: 5 }] }], 100, 100, 1);
    expect(strokes.map((stroke) => stroke.composite)).toEqual(['source-over', 'destination-out']);
    expect(strokes[1]?.path).toEqual(['M5,5', 'L5.01,5']);
  });

  it.each([
    [1000, 1000, 2, 2],
    [4000, 6000, 2, Math.sqrt(MAX_SURFACE_PIXELS / 24_000_000)],
    [100, 100, Number.NaN, 1],
  ])('a %i × %i surface at device ratio %f gets density %f', (width, height, ratio, density) => {
    expect(surfaceDensity(width, height, ratio)).toBeCloseTo(density);
  });
});

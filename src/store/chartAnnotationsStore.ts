import type { BrushType, Point } from '../utils/charts/chartViewTransform';
import { createStore } from './createStore';
import { registerUserBoundReset } from './userBoundResets';

/** The brush a mark was drawn with. */
export interface ChartMarkBrush {
  /** #rrggbb */
  color: string;
  size: number;
  type: BrushType;
}

/** One stroke on a chart, its points in the chart image's own pixels. */
export interface ChartMark {
  mode: 'draw' | 'erase';
  brush: ChartMarkBrush;
  points: Point[];
}

/** A chart's marks and the marking settings last used on it. */
export interface ChartMarksSnapshot {
  /** The marks in drawing order, a stroke still in progress included. */
  actions: ChartMark[];
  brushColor: string;
  brushSize: number;
  brushType: BrushType;
  eraserSize: number;
}

/** Marks per chart for this session. */
export interface ChartAnnotationsState {
  /** Snapshot by annotation key (the chart id, else the image address). */
  byChart: Readonly<Record<string, ChartMarksSnapshot>>;
  /** Counts the sign-out resets; a stage that outlives one must not save its marks back. */
  epoch: number;
  /** Remembers a chart's marks and settings. */
  saveSnapshot: (key: string, snapshot: ChartMarksSnapshot) => void;
  /** Forgets a chart's marks and settings. */
  clearSnapshot: (key: string) => void;
}

/** The marks drawn on charts; kept in memory only and dropped when the user signs out. */
export const chartAnnotationsStore = createStore<ChartAnnotationsState>((set, get) => ({
  byChart: {},
  epoch: 0,
  saveSnapshot: (key, snapshot) => set({ byChart: { ...get().byChart, [key]: snapshot } }),
  clearSnapshot: (key) => {
    if (!(key in get().byChart)) return;
    const rest = { ...get().byChart };
    delete rest[key];
    set({ byChart: rest });
  },
}));

registerUserBoundReset('chartAnnotations', () =>
  chartAnnotationsStore.setState((state) => ({ byChart: {}, epoch: state.epoch + 1 })),
);

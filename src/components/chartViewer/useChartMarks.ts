import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { chartAnnotationsStore, type ChartMark } from '../../store/chartAnnotationsStore';
import type { Point } from '../../utils/charts/chartViewTransform';
import type { MarkSettings } from './MarkSettingsPanel';
import { EMPTY_SNAPSHOT } from './sketchLayerUtils';

/** A stroke being drawn, with the pointer drawing it. */
type Draft = ChartMark & { pointerId: number };

/** A chart's marks and marking settings, with the stroke in progress. */
export interface ChartMarks {
  marks: readonly ChartMark[];
  /** The marks with the stroke in progress, in drawing order. */
  shown: readonly ChartMark[];
  settings: MarkSettings;
  drawing: boolean;
  /** Starts a stroke at a chart point; ignored while another pointer draws. */
  start: (pointerId: number, mode: ChartMark['mode'], point: Point) => void;
  /** Adds a point to the stroke of `pointerId`; false when that pointer is not drawing. */
  extend: (pointerId: number, point: Point) => boolean;
  /** Ends the stroke of `pointerId` and keeps it; false when that pointer is not drawing. */
  end: (pointerId: number) => boolean;
  changeSettings: (patch: Partial<MarkSettings>) => void;
  undo: () => void;
  /** Removes every mark and the chart's snapshot. */
  clear: () => void;
}

function initialSnapshot(key: string | null) {
  return (key ? chartAnnotationsStore.getState().byChart[key] : undefined) ?? EMPTY_SNAPSHOT;
}

/**
 * The marks of the chart under `annotationKey`: restored from its snapshot, saved on every
 * change and once more when the stage goes (a stroke in progress included). Marks belong to the
 * session they were drawn in, so a stage still open at sign-out saves nothing back.
 */
export function useChartMarks(annotationKey: string | null): ChartMarks {
  const [marks, setMarks] = useState<ChartMark[]>(() => initialSnapshot(annotationKey).actions);
  const [settings, setSettings] = useState<MarkSettings>(() => {
    const { brushColor, brushSize, brushType, eraserSize } = initialSnapshot(annotationKey);
    return { brushColor, brushSize, brushType, eraserSize };
  });
  const [draft, setDraft] = useState<Draft | null>(null);
  const latest = useRef({ marks, settings, draft });
  const epoch = useRef(chartAnnotationsStore.getState().epoch);

  useLayoutEffect(() => {
    latest.current = { marks, settings, draft };
  }, [marks, settings, draft]);

  const persist = useCallback(
    (nextMarks: ChartMark[], nextSettings: MarkSettings) => {
      const store = chartAnnotationsStore.getState();
      if (annotationKey && store.epoch === epoch.current) store.saveSnapshot(annotationKey, { actions: nextMarks, ...nextSettings });
    },
    [annotationKey],
  );

  useEffect(
    () => () => {
      const store = chartAnnotationsStore.getState();
      if (!annotationKey || store.epoch !== epoch.current) return;
      const { marks: lastMarks, settings: lastSettings, draft: lastDraft } = latest.current;
      const actions = lastDraft ? [...lastMarks, { mode: lastDraft.mode, brush: lastDraft.brush, points: lastDraft.points }] : lastMarks;
      if (actions.length > 0 || annotationKey in store.byChart) store.saveSnapshot(annotationKey, { actions, ...lastSettings });
    },
    [annotationKey],
  );

  return {
    marks,
    shown: draft ? [...marks, draft] : marks,
    settings,
    drawing: draft !== null,
    start: (pointerId, mode, point) => {
      if (draft) return;
      const size = mode === 'erase' ? settings.eraserSize : settings.brushSize;
      setDraft({ pointerId, mode, brush: { color: settings.brushColor, size, type: settings.brushType }, points: [point] });
    },
    extend: (pointerId, point) => {
      if (draft?.pointerId !== pointerId) return false;
      setDraft({ ...draft, points: [...draft.points, point] });
      return true;
    },
    end: (pointerId) => {
      if (draft?.pointerId !== pointerId) return false;
      const { pointerId: _pointer, ...mark } = draft;
      setDraft(null);
      if (mark.points.length > 0) {
        const next = [...marks, mark];
        setMarks(next);
        persist(next, settings);
      }
      return true;
    },
    changeSettings: (patch) => {
      const next = { ...settings, ...patch };
      setSettings(next);
      persist(marks, next);
    },
    undo: () => {
      const next = marks.slice(0, -1);
      setMarks(next);
      persist(next, settings);
    },
    clear: () => {
      setMarks([]);
      setDraft(null);
      const store = chartAnnotationsStore.getState();
      if (annotationKey && store.epoch === epoch.current) store.clearSnapshot(annotationKey);
    },
  };
}

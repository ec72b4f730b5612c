import { useCallback, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { useTranslation } from '../../i18n';
import {
  BUTTON_ZOOM_STEP,
  FIT_INSET_PX,
  clampView,
  commitGesture,
  createChartView,
  displayedScale,
  fitView,
  layerTransform,
  panFrame,
  pinchFrame,
  pinchRatio,
  resetView,
  rotateView,
  screenToChart,
  strokeWidth,
  viewCentre,
  wheelFactor,
  zoomView,
  type ChartView,
  type FitMode,
  type Point,
  type Size,
} from '../../utils/charts/chartViewTransform';
import { ImageToolbar } from './ImageToolbar';
import { MarkSettingsPanel } from './MarkSettingsPanel';
import { SketchLayer } from './SketchLayer';
import { SketchToolCursor, cursorTransform } from './SketchToolCursor';
import type { SketchTool } from './sketchLayerUtils';
import { useChartMarks } from './useChartMarks';

/** Props of the image stage. */
export interface ChartImageStageProps {
  /** The image's address (a temporary local one for a downloaded file). */
  src: string;
  /** Marks are remembered under this key; none are kept without one. */
  annotationKey: string | null;
  /** Top strip kept out of the fit area. */
  fitInset?: number;
  onLoadError?: (message: string) => void;
  /** The map preview toggle; only for a chart with a georeference. */
  mapPreview?: { active: boolean; onToggle: () => void };
  /** Layers drawn over the chart in its own pixels (the own aircraft). */
  children?: ReactNode;
}

/** A running pan or pinch; the committed view changes only when it ends. */
type Gesture =
  | { kind: 'pan'; pointerId: number; start: Point; startTranslation: Point; scale: number }
  | { kind: 'pinch'; ids: [number, number]; startDistance: number; startMidpoint: Point; scale: number; translation: Point; applied: number };

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);
const midpoint = (a: Point, b: Point): Point => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

/** A pointer position in `element`'s own pixels. */
function pointIn(element: Element | null, event: { clientX: number; clientY: number }): Point {
  const rect = element?.getBoundingClientRect();
  return { x: event.clientX - (rect?.left ?? 0), y: event.clientY - (rect?.top ?? 0) };
}

/**
 * An image chart: fit modes, zoom, pan, pinch and rotation, with freehand marks remembered per
 * chart. Gestures write the layer's transform directly once per display frame and commit the
 * view when they end, so dragging never re-renders the stage.
 */
export function ChartImageStage({ src, annotationKey, fitInset = FIT_INSET_PX, onLoadError, mapPreview, children }: ChartImageStageProps) {
  const { t } = useTranslation();
  const viewportRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  const cursorRef = useRef<HTMLDivElement>(null);

  const [view, setView] = useState<ChartView>(() => createChartView({ width: 0, height: 0 }, { width: 0, height: 0 }, fitInset));
  const [loaded, setLoaded] = useState(false);
  const viewRef = useRef(view);
  const gestureRef = useRef<Gesture | null>(null);
  const liveRef = useRef<{ scale: number; translation: Point } | null>(null);
  const pointersRef = useRef(new Map<number, Point>());
  const frameRef = useRef<number | null>(null);

  const [tool, setTool] = useState<SketchTool>('none');
  const sketch = useChartMarks(annotationKey);
  const { settings } = sketch;
  const [sizePreview, setSizePreview] = useState(false);

  useLayoutEffect(() => {
    viewRef.current = view;
    // Outside a gesture the committed view is what is shown; a gesture writes its own frames.
    if (!gestureRef.current && layerRef.current) {
      layerRef.current.style.transform = layerTransform(view.translation, view.rotation, displayedScale(view));
    }
  }, [view]);

  // The viewport's size follows the window; the clamp follows the size.
  useLayoutEffect(() => {
    const element = viewportRef.current;
    if (!element) return;
    const measure = () => {
      const rect = element.getBoundingClientRect();
      const viewport: Size = { width: rect.width, height: rect.height };
      setView((current) => {
        if (current.viewport.width === viewport.width && current.viewport.height === viewport.height) return current;
        const next = { ...current, viewport };
        return gestureRef.current ? next : clampView(next);
      });
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // A frame still asked for when the stage goes would write to a layer that is gone.
  useEffect(
    () => () => {
      if (frameRef.current !== null) cancelAnimationFrame(frameRef.current);
      frameRef.current = null;
    },
    [],
  );

  const localPoint = (event: { clientX: number; clientY: number }) => pointIn(viewportRef.current, event);

  /** Works out the gesture's frame from the latest pointer positions and writes it to the layer. */
  const applyFrame = useCallback(() => {
    const gesture = gestureRef.current;
    const current = viewRef.current;
    if (!gesture) return;
    if (gesture.kind === 'pan') {
      const at = pointersRef.current.get(gesture.pointerId);
      if (!at) return;
      const movement = { x: at.x - gesture.start.x, y: at.y - gesture.start.y };
      liveRef.current = { scale: gesture.scale, translation: panFrame(current, gesture.startTranslation, movement, gesture.scale) };
    } else {
      const a = pointersRef.current.get(gesture.ids[0]);
      const b = pointersRef.current.get(gesture.ids[1]);
      if (!a || !b) return;
      gesture.applied = pinchRatio(distance(a, b), gesture.startDistance, gesture.applied);
      liveRef.current = pinchFrame(
        current,
        { scale: gesture.scale, translation: gesture.translation, midpoint: gesture.startMidpoint },
        gesture.applied,
        midpoint(a, b),
      );
    }
    const live = liveRef.current;
    if (layerRef.current) layerRef.current.style.transform = layerTransform(live.translation, current.rotation, live.scale);
  }, []);

  const requestFrame = useCallback(() => {
    if (frameRef.current !== null) return;
    frameRef.current = requestAnimationFrame(() => {
      frameRef.current = null;
      applyFrame();
    });
  }, [applyFrame]);

  const beginGesture = (gesture: Gesture) => {
    gestureRef.current = gesture;
    const current = viewRef.current;
    liveRef.current ??= { scale: displayedScale(current), translation: current.translation };
    viewportRef.current?.setAttribute('data-nv-gesture', gesture.kind);
  };

  /** Ends a pan or pinch: its last frame becomes the committed view, at free zoom. */
  const commit = useCallback(() => {
    if (!gestureRef.current) return;
    if (frameRef.current !== null) cancelAnimationFrame(frameRef.current);
    frameRef.current = null;
    applyFrame();
    const live = liveRef.current;
    gestureRef.current = null;
    liveRef.current = null;
    viewportRef.current?.removeAttribute('data-nv-gesture');
    if (live) setView((current) => commitGesture(current, live.scale, live.translation));
  }, [applyFrame]);

  const moveCursor = (point: Point | null) => {
    const cursor = cursorRef.current;
    if (!cursor) return;
    if (point) cursor.style.transform = cursorTransform(point);
    cursor.style.visibility = point ? 'visible' : '';
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!loaded || (event.pointerType === 'mouse' && event.button !== 0)) return;
    const point = localPoint(event);
    if (tool !== 'none') {
      if (sketch.drawing) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      sketch.start(event.pointerId, tool, screenToChart(point, viewRef.current));
      moveCursor(point);
      return;
    }
    const gesture = gestureRef.current;
    if (gesture?.kind === 'pinch') return;
    if (gesture?.kind === 'pan') {
      // A second finger turns the pan into a pinch from where the pan has got to.
      const first = pointersRef.current.get(gesture.pointerId);
      if (event.pointerType !== 'touch' || !first) return;
      event.currentTarget.setPointerCapture?.(event.pointerId);
      pointersRef.current.set(event.pointerId, point);
      applyFrame();
      const live = liveRef.current ?? { scale: gesture.scale, translation: gesture.startTranslation };
      beginGesture({
        kind: 'pinch',
        ids: [gesture.pointerId, event.pointerId],
        startDistance: distance(first, point),
        startMidpoint: midpoint(first, point),
        scale: live.scale,
        translation: live.translation,
        applied: 1,
      });
      return;
    }
    event.currentTarget.setPointerCapture?.(event.pointerId);
    pointersRef.current.set(event.pointerId, point);
    const current = viewRef.current;
    beginGesture({ kind: 'pan', pointerId: event.pointerId, start: point, startTranslation: current.translation, scale: displayedScale(current) });
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const point = localPoint(event);
    if (tool !== 'none') {
      moveCursor(point);
      sketch.extend(event.pointerId, screenToChart(point, viewRef.current));
      return;
    }
    if (!pointersRef.current.has(event.pointerId)) return;
    pointersRef.current.set(event.pointerId, point);
    requestFrame();
  };

  const onPointerEnd = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (sketch.end(event.pointerId)) {
      if (event.pointerType !== 'mouse') moveCursor(null);
      return;
    }
    if (!pointersRef.current.has(event.pointerId)) return;
    const gesture = gestureRef.current;
    if (event.type === 'pointercancel' || gesture?.kind === 'pan' || (gesture?.kind === 'pinch' && gesture.ids.includes(event.pointerId))) {
      commit();
    }
    pointersRef.current.delete(event.pointerId);
  };

  // The wheel must be able to cancel the page's scrolling, which React's wheel handler cannot.
  useEffect(() => {
    const element = viewportRef.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      if (gestureRef.current || !loaded) return;
      const pivot = pointIn(element, event);
      const factor = wheelFactor(event.deltaY, event.deltaMode);
      setView((current) => zoomView(current, factor, pivot));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [loaded]);

  const changeView = (change: (current: ChartView) => ChartView) => {
    if (!gestureRef.current) setView(change);
  };
  const changeTool = (next: SketchTool) => {
    commit();
    for (const id of pointersRef.current.keys()) pointersRef.current.delete(id);
    setTool(next);
    setSizePreview(false);
    moveCursor(null);
  };

  const scale = displayedScale(view);
  const activeTool = tool === 'none' ? null : tool;
  const cursorDiameter = activeTool
    ? strokeWidth(activeTool === 'erase' ? 'eraser' : settings.brushType, activeTool === 'erase' ? settings.eraserSize : settings.brushSize) * scale
    : 0;

  return (
    <div className="nv-chart-stage" data-nv-chart-stage="image">
      <div
        ref={viewportRef}
        className={`nv-chart-stage__viewport${activeTool ? ' nv-chart-stage__viewport--marking' : ''}`}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
        onPointerLeave={() => {
          if (!sketch.drawing) moveCursor(null);
        }}
        data-nv-tool={tool}
        data-nv-fit-mode={view.fitMode ?? 'none'}
        data-nv-rotation={view.rotation}
        data-nv-scale={scale.toFixed(4)}
      >
        <div
          ref={layerRef}
          className="nv-chart-stage__layer"
          style={{
            left: viewCentre(view).x,
            top: viewCentre(view).y,
            width: view.image.width || undefined,
            height: view.image.height || undefined,
            visibility: loaded ? 'visible' : 'hidden',
          }}
        >
          <img
            className="nv-chart-stage__image"
            src={src}
            alt=""
            draggable={false}
            onLoad={(event) => {
              const image = event.currentTarget;
              setView((current) => clampView({ ...current, image: { width: image.naturalWidth, height: image.naturalHeight } }));
              setLoaded(true);
            }}
            onError={() => onLoadError?.(t('chartViewer.errors.imageLoad'))}
          />
          {loaded ? <SketchLayer marks={sketch.shown} width={view.image.width} height={view.image.height} /> : null}
          {loaded ? children : null}
        </div>
        {activeTool ? (
          <SketchToolCursor
            ref={cursorRef}
            tool={activeTool}
            diameter={cursorDiameter}
            color={settings.brushColor}
            previewAt={sizePreview ? viewCentre(view) : null}
          />
        ) : null}
        {!loaded ? (
          <div className="nv-chart-viewer__status" role="status">
            <span className="nv-chart-viewer__spinner" aria-hidden="true" />
            {t('chartViewer.errors.imageLoading')}
          </div>
        ) : null}
      </div>
      {activeTool ? (
        <MarkSettingsPanel tool={activeTool} settings={settings} onChange={sketch.changeSettings} onSizePreview={setSizePreview} />
      ) : null}
      <ImageToolbar
        tool={tool}
        fitMode={view.fitMode}
        canUndo={sketch.marks.length > 0}
        hasMarks={sketch.marks.length > 0}
        onZoomIn={() => changeView((current) => zoomView(current, BUTTON_ZOOM_STEP))}
        onZoomOut={() => changeView((current) => zoomView(current, 1 / BUTTON_ZOOM_STEP))}
        onRotate={() => changeView(rotateView)}
        onFit={(mode: FitMode) => changeView((current) => fitView(current, mode))}
        onReset={() => changeView(resetView)}
        onToolChange={changeTool}
        mapPreview={mapPreview}
        onUndo={sketch.undo}
        onClear={sketch.clear}
      />
    </div>
  );
}

import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type ReactNode,
  type UIEvent,
} from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from '../../../../i18n';
import { emitAppEvent } from '../../../../services/events/appEventBus';
import { useFloatingPanelStack } from './FloatingPanelProvider';
import type { FloatingPanelOpenMode } from './floatingPanelStack';
import {
  chooseSnapIndex,
  dampDragOffset,
  initialSnapIndex,
  normaliseSnapPoints,
  releaseVelocity,
  shouldCloseOnRelease,
  smoothVelocity,
  snapIndexAfterFullScreen,
  type FloatingPanelSnapName,
} from './floatingPanelPhysics';
import './FloatingPanel.css';

/** A bottom sheet. */
export interface FloatingPanelProps {
  /** The sheet's id in the stack. */
  id: string;
  open: boolean;
  /** The sheet asks to be closed (drag down, backdrop, a `data-panel-close` element, the stack). */
  onClose: () => void;
  mode?: FloatingPanelOpenMode;
  parentId?: string;
  snapPoints?: readonly number[];
  initialSnap?: FloatingPanelSnapName;
  fullScreen?: boolean;
  /** A change returns the sheet to its initial snap. */
  layoutKey?: string | number;
  baseZIndex?: number;
  showBackdrop?: boolean;
  label?: string;
  header?: ReactNode;
  children?: ReactNode;
}

const INTERACTIVE = 'button, a, input, select, textarea, label, [contenteditable], [data-nv-map-surface="true"], [data-no-panel-drag]';
const SCROLL_REPORT_STEP_PX = 8;

interface DragState {
  startY: number;
  lastY: number;
  lastTime: number;
  lastMoveTime: number;
  velocity: number;
}

/** The nearest element that scrolls vertically, from `target` up to `boundary`. */
function scrollableAncestor(target: Element | null, boundary: Element): Element | null {
  for (let element = target; element && element !== boundary.parentElement; element = element.parentElement) {
    const { overflowY } = getComputedStyle(element);
    if ((overflowY === 'auto' || overflowY === 'scroll') && element.scrollHeight > element.clientHeight) return element;
  }
  return null;
}

function useStackPosition(id: string) {
  const stack = useFloatingPanelStack();
  const depth = useSyncExternalStore(stack.subscribe, () => stack.getDepth(id), () => -1);
  const topMost = useSyncExternalStore(stack.subscribe, () => stack.isTopMost(id), () => false);
  return { stack, depth, topMost };
}

/** A draggable bottom sheet with snap points, drawn over the page and joined to the sheet stack. */
export function FloatingPanel(props: FloatingPanelProps) {
  const { id, open, mode = 'sibling', parentId, fullScreen = false, baseZIndex = 900, showBackdrop = true } = props;
  const { t } = useTranslation();
  const { stack, depth, topMost } = useStackPosition(id);
  const onCloseRef = useRef(props.onClose);
  onCloseRef.current = props.onClose;

  const snaps = useMemo(() => normaliseSnapPoints(props.snapPoints), [props.snapPoints]);
  const initialIndex = initialSnapIndex(snaps, props.initialSnap ?? '70');
  const [snapIndex, setSnapIndex] = useState(initialIndex);
  const [availableHeight, setAvailableHeight] = useState(() => (typeof window === 'undefined' ? 800 : window.innerHeight));
  const [dragOffset, setDragOffset] = useState(0);
  const [dragging, setDragging] = useState(false);
  const layerRef = useRef<HTMLDivElement | null>(null);
  const contentRef = useRef<HTMLDivElement | null>(null);
  const dragRef = useRef<DragState | null>(null);
  const scrollRef = useRef<{ anchor: number; direction: 'up' | 'down' | null }>({ anchor: 0, direction: null });

  // Join the stack while open; a sheet that closes itself leaves without being told again.
  useEffect(() => {
    if (!open) return;
    stack.openPanel(id, mode, parentId);
    const unregister = stack.registerOnForceClose(id, () => onCloseRef.current());
    return () => {
      unregister();
      stack.leavePanel(id);
    };
  }, [open, id, mode, parentId, stack]);

  useLayoutEffect(() => {
    if (open) setSnapIndex(initialIndex);
    // Re-opening and a new layout return to the initial snap; a new snap list does too.
  }, [open, props.layoutKey, initialIndex]);

  const wasFullScreen = useRef(fullScreen);
  useEffect(() => {
    if (wasFullScreen.current && !fullScreen) setSnapIndex(snapIndexAfterFullScreen(snaps));
    wasFullScreen.current = fullScreen;
  }, [fullScreen, snaps]);

  useLayoutEffect(() => {
    const layer = layerRef.current;
    if (!open || !layer) return;
    const measure = () => setAvailableHeight(layer.clientHeight || window.innerHeight);
    measure();
    if (typeof ResizeObserver === 'undefined') {
      window.addEventListener('resize', measure);
      return () => window.removeEventListener('resize', measure);
    }
    const observer = new ResizeObserver(measure);
    observer.observe(layer);
    return () => observer.disconnect();
  }, [open]);

  const ratio = fullScreen ? 1 : (snaps[snapIndex] ?? snaps[0] ?? 0.7);
  const heightPx = ratio * availableHeight;
  const canDrag = topMost && !fullScreen;

  const beginDrag = useCallback((y: number, time: number) => {
    dragRef.current = { startY: y, lastY: y, lastTime: time, lastMoveTime: time, velocity: 0 };
    setDragging(true);
  }, []);

  const moveDrag = useCallback(
    (y: number, time: number) => {
      const drag = dragRef.current;
      if (!drag) return;
      const distance = y - drag.lastY;
      drag.velocity = smoothVelocity(drag.velocity, distance, time - drag.lastTime);
      drag.lastTime = time;
      if (Math.abs(distance) >= 1.5) drag.lastMoveTime = time;
      drag.lastY = y;
      const lowestPx = (snaps[0] ?? 0) * availableHeight;
      setDragOffset(dampDragOffset(y - drag.startY, availableHeight - heightPx, heightPx - lowestPx));
    },
    [snaps, availableHeight, heightPx],
  );

  const endDrag = useCallback(
    (time: number) => {
      const drag = dragRef.current;
      dragRef.current = null;
      setDragging(false);
      setDragOffset(0);
      if (!drag) return;
      const release = {
        snaps,
        currentIndex: snapIndex,
        travelPx: drag.lastY - drag.startY,
        velocity: releaseVelocity(drag.velocity, time - drag.lastMoveTime),
        availableHeightPx: availableHeight,
      };
      if (shouldCloseOnRelease(release)) onCloseRef.current();
      else setSnapIndex(chooseSnapIndex(release));
    },
    [snaps, snapIndex, availableHeight],
  );

  function onHandlePointerDown(event: PointerEvent<HTMLElement>) {
    if (!canDrag || event.button !== 0) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    beginDrag(event.clientY, event.timeStamp);
  }
  const onHandlePointerMove = (event: PointerEvent<HTMLElement>) => moveDrag(event.clientY, event.timeStamp);
  const onHandlePointerUp = (event: PointerEvent<HTMLElement>) => endDrag(event.timeStamp);

  function onHandleKeyDown(event: KeyboardEvent<HTMLElement>) {
    if (!canDrag) return;
    if (event.key === 'ArrowUp') setSnapIndex((index) => Math.min(index + 1, snaps.length - 1));
    else if (event.key === 'ArrowDown') {
      if (snapIndex === 0) onCloseRef.current();
      else setSnapIndex(snapIndex - 1);
    } else return;
    event.preventDefault();
  }

  // Touch drags that start in the content move the sheet only when the content cannot scroll that way.
  useEffect(() => {
    const content = contentRef.current;
    if (!open || !content || !canDrag) return;
    let start: { x: number; y: number; target: Element | null } | null = null;
    let decided = false;
    const onStart = (event: TouchEvent) => {
      const touch = event.touches[0];
      const target = event.target instanceof Element ? event.target : null;
      start = touch && event.touches.length === 1 && !target?.closest(INTERACTIVE) ? { x: touch.clientX, y: touch.clientY, target } : null;
      decided = false;
    };
    const onMove = (event: TouchEvent) => {
      const touch = event.touches[0];
      if (!start || !touch) return;
      if (dragRef.current) {
        event.preventDefault();
        moveDrag(touch.clientY, event.timeStamp);
        return;
      }
      if (decided) return;
      const dx = touch.clientX - start.x;
      const dy = touch.clientY - start.y;
      if (Math.abs(dy) < 6 && Math.abs(dx) < 6) return;
      decided = true;
      if (Math.abs(dy) < 6 || Math.abs(dy) <= Math.abs(dx)) return;
      const scroller = scrollableAncestor(start.target, content);
      const canScroll = scroller && (dy > 0 ? scroller.scrollTop > 0 : scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight - 1);
      if (canScroll) return;
      event.preventDefault();
      beginDrag(start.y, event.timeStamp);
      moveDrag(touch.clientY, event.timeStamp);
    };
    const onEnd = (event: TouchEvent) => {
      if (dragRef.current) endDrag(event.timeStamp);
      start = null;
    };
    content.addEventListener('touchstart', onStart, { passive: true });
    content.addEventListener('touchmove', onMove, { passive: false });
    content.addEventListener('touchend', onEnd);
    content.addEventListener('touchcancel', onEnd);
    return () => {
      content.removeEventListener('touchstart', onStart);
      content.removeEventListener('touchmove', onMove);
      content.removeEventListener('touchend', onEnd);
      content.removeEventListener('touchcancel', onEnd);
    };
  }, [open, canDrag, beginDrag, moveDrag, endDrag]);

  function onContentScroll(event: UIEvent<HTMLDivElement>) {
    if (!fullScreen) return;
    const top = event.currentTarget.scrollTop;
    const state = scrollRef.current;
    const delta = top - state.anchor;
    if (Math.abs(delta) < SCROLL_REPORT_STEP_PX) return;
    const direction = delta > 0 ? 'down' : 'up';
    state.anchor = top;
    if (direction === state.direction) return;
    state.direction = direction;
    emitAppEvent('nv-floatingpanel-scroll-direction', { panelId: id, direction });
  }

  function onSheetClick(event: MouseEvent<HTMLElement>) {
    const target = event.target instanceof Element ? event.target : null;
    if (target?.closest('[data-panel-close="true"]')) onCloseRef.current();
  }

  if (!open || typeof document === 'undefined') return null;

  const zIndex = baseZIndex + 20 * Math.max(depth, 0);
  const lifted = dragOffset < 0 ? -dragOffset : 0;
  const lowered = dragOffset > 0 ? dragOffset : 0;
  const behind = depth >= 0 && !topMost;
  const transform = behind ? 'translateY(10px) scale(0.972)' : `translateY(${lowered}px)`;

  return createPortal(
    <div ref={layerRef} className="nv-sheet-layer" style={{ zIndex }} data-nv-floating-panel-layer={id}>
      {showBackdrop && !fullScreen ? (
        <div className="nv-sheet-backdrop" aria-hidden="true" onClick={() => topMost && onCloseRef.current()} data-nv-sheet-backdrop />
      ) : null}
      <section
        className={`nv-sheet${fullScreen ? ' nv-sheet--fullscreen' : ''}${dragging ? ' nv-sheet--dragging' : ''}`}
        style={{ height: `${Math.min(heightPx + lifted, availableHeight)}px`, transform }}
        role="dialog"
        aria-label={props.label}
        data-nv-floating-panel={id}
        data-nv-snap={fullScreen ? '1' : String(ratio)}
        data-nv-sheet-top={topMost ? 'true' : 'false'}
        data-nv-sheet-mode={mode}
        onClick={onSheetClick}
      >
        {fullScreen ? null : (
          <div
            className="nv-sheet__handle"
            role="slider"
            aria-label={t('common.dragPanel')}
            aria-orientation="vertical"
            aria-valuemin={0}
            aria-valuemax={snaps.length - 1}
            aria-valuenow={snapIndex}
            tabIndex={canDrag ? 0 : -1}
            onPointerDown={onHandlePointerDown}
            onPointerMove={onHandlePointerMove}
            onPointerUp={onHandlePointerUp}
            onPointerCancel={onHandlePointerUp}
            onKeyDown={onHandleKeyDown}
            data-nv-sheet-handle
          >
            <span className="nv-sheet__handle-bar" />
          </div>
        )}
        {props.header ? <div className="nv-sheet__header">{props.header}</div> : null}
        <div
          ref={contentRef}
          className="nv-sheet__content"
          data-nv-panel-scroll="true"
          data-nv-panel-content-scroll
          data-nv-mobile-fullscreen={fullScreen ? 'true' : undefined}
          onScroll={onContentScroll}
        >
          {props.children}
        </div>
      </section>
    </div>,
    // Inside the application root, so that sheets and the dock share one stacking order.
    document.getElementById('root') ?? document.body,
  );
}

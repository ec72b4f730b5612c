import { isEditableElement } from './editableElements';

/** An inset above this counts as an open on-screen keyboard. */
export const KEYBOARD_OPEN_THRESHOLD_PX = 120;
/** Focused fields must stay this far above the visible bottom edge. */
const VISIBILITY_MARGIN_PX = 12;
/** Keyboards slide in over a while: check the focused field's visibility at these delays. */
const VISIBILITY_CHECK_DELAYS_MS = [80, 300, 560] as const;

/** The keyboard inset: what the visible viewport leaves uncovered at the bottom, when something is being edited. */
export function computeKeyboardInset(
  innerHeight: number,
  viewport: { height: number; offsetTop: number } | null,
  editing: boolean,
): number {
  if (!editing || !viewport) return 0;
  const inset = Math.round(innerHeight - viewport.height - viewport.offsetTop);
  return inset > 0 ? inset : 0;
}

let uninstall: (() => void) | null = null;

/**
 * Tracks the on-screen keyboard: writes its height into `--nv-kb-height`, sets
 * `data-nv-kb-open` while it is open, keeps the focused field visible, and lets a press
 * outside any field close the keyboard. Installed once; returns the function that removes it.
 */
export function installKeyboardInsetTracking(win: Window = window): () => void {
  if (uninstall) return uninstall;
  const doc = win.document;
  const root = doc.documentElement;
  const viewport = win.visualViewport ?? null;
  let focused: HTMLElement | null = null;
  let checks: ReturnType<typeof setTimeout>[] = [];
  let frame: number | null = null;

  const update = () => {
    frame = null;
    const inset = computeKeyboardInset(win.innerHeight, viewport, focused !== null);
    root.style.setProperty('--nv-kb-height', `${inset}px`);
    root.toggleAttribute('data-nv-kb-open', inset > KEYBOARD_OPEN_THRESHOLD_PX);
  };
  const scheduleUpdate = () => {
    if (frame === null) frame = win.requestAnimationFrame(update);
  };
  const cancelChecks = () => {
    for (const id of checks) clearTimeout(id);
    checks = [];
  };
  const ensureVisible = (element: HTMLElement) => {
    if (doc.activeElement !== element) return;
    const rect = element.getBoundingClientRect();
    const top = viewport?.offsetTop ?? 0;
    const bottom = top + (viewport?.height ?? win.innerHeight) - VISIBILITY_MARGIN_PX;
    if (rect.top < top || rect.bottom > bottom) element.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  };
  const remember = (element: HTMLElement) => {
    cancelChecks();
    focused = element;
    scheduleUpdate();
    checks = VISIBILITY_CHECK_DELAYS_MS.map((delay) => setTimeout(() => ensureVisible(element), delay));
  };

  const onFocusIn = (event: FocusEvent) => {
    if (isEditableElement(event.target)) remember(event.target);
  };
  const onFocusOut = (event: FocusEvent) => {
    if (event.target !== focused) return;
    focused = null;
    cancelChecks();
    win.requestAnimationFrame(() => {
      if (isEditableElement(doc.activeElement)) remember(doc.activeElement);
      else scheduleUpdate();
    });
    scheduleUpdate();
  };
  const onPointerDown = (event: PointerEvent) => {
    if (!focused) return;
    const target = event.target;
    if (target instanceof Node && focused.contains(target)) return;
    if (isEditableElement(target)) return;
    focused.blur();
  };

  doc.addEventListener('focusin', onFocusIn, true);
  doc.addEventListener('focusout', onFocusOut, true);
  doc.addEventListener('pointerdown', onPointerDown, true);
  viewport?.addEventListener('resize', scheduleUpdate);
  viewport?.addEventListener('scroll', scheduleUpdate);
  update();

  uninstall = () => {
    doc.removeEventListener('focusin', onFocusIn, true);
    doc.removeEventListener('focusout', onFocusOut, true);
    doc.removeEventListener('pointerdown', onPointerDown, true);
    viewport?.removeEventListener('resize', scheduleUpdate);
    viewport?.removeEventListener('scroll', scheduleUpdate);
    cancelChecks();
    if (frame !== null) win.cancelAnimationFrame(frame);
    uninstall = null;
  };
  return uninstall;
}

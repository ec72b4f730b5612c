/** Lowest and highest sheet height, as fractions of the available height. */
export const MIN_SNAP_RATIO = 0.18;
export const MAX_SNAP_RATIO = 1;
/** Snap points used when a sheet gives fewer than two of its own. */
export const DEFAULT_SNAP_POINTS: readonly number[] = [0.4, 0.7, 1];
/** Length of the animation to a new height. */
export const SNAP_ANIMATION_MS = 320;
export const SNAP_ANIMATION_EASING = 'cubic-bezier(0.22, 1, 0.36, 1)';

/** A sheet's initial height by name. */
export type FloatingPanelSnapName = '35' | '40' | '60' | '70' | '100' | (string & {});

const clampRatio = (ratio: number) => Math.min(MAX_SNAP_RATIO, Math.max(MIN_SNAP_RATIO, ratio));

/** The panel's own snap points if it gives at least two, else the defaults; clamped, sorted, without duplicates. */
export function normaliseSnapPoints(points?: readonly number[]): number[] {
  const source = points && points.filter(Number.isFinite).length >= 2 ? points.filter(Number.isFinite) : DEFAULT_SNAP_POINTS;
  return [...new Set(source.map(clampRatio))].sort((a, b) => a - b);
}

/** The index of the point nearest `ratio`. */
export function nearestSnapIndex(snaps: readonly number[], ratio: number): number {
  let best = 0;
  snaps.forEach((point, index) => {
    if (Math.abs(point - ratio) < Math.abs((snaps[best] ?? 0) - ratio)) best = index;
  });
  return best;
}

/** "35"/"40" start near 0.4, "60"/"70" near 0.7, anything else near 1.0. */
export function initialSnapIndex(snaps: readonly number[], name: FloatingPanelSnapName): number {
  const target = name === '35' || name === '40' ? 0.4 : name === '60' || name === '70' ? 0.7 : 1;
  return nearestSnapIndex(snaps, target);
}

/** Where a sheet lands when it leaves full-screen: 0.7, or the second point when 0.7 is not in the list. */
export function snapIndexAfterFullScreen(snaps: readonly number[]): number {
  const index = snaps.indexOf(0.7);
  return index >= 0 ? index : Math.min(1, snaps.length - 1);
}

/**
 * The drawn offset for a finger offset (px, positive downwards). Up to −(0.55 × room above + 24)
 * and down to room below + 220 the sheet follows the finger; beyond, it moves by 0.32 (up) or
 * 0.48 (down) of the excess.
 */
export function dampDragOffset(offsetPx: number, roomAbovePx: number, roomBelowPx: number): number {
  const upLimit = -(0.55 * roomAbovePx + 24);
  const downLimit = roomBelowPx + 220;
  if (offsetPx < upLimit) return upLimit + (offsetPx - upLimit) * 0.32;
  if (offsetPx > downLimit) return downLimit + (offsetPx - downLimit) * 0.48;
  return offsetPx;
}

/** Smoothed velocity (px per ms) after a sample of `distancePx` over `elapsedMs`; tiny samples count as 0. */
export function smoothVelocity(previous: number, distancePx: number, elapsedMs: number): number {
  const latest = Math.abs(distancePx) < 1.5 || elapsedMs <= 0 ? 0 : distancePx / elapsedMs;
  return 0.25 * previous + 0.75 * latest;
}

/** The velocity at release: 0 when the finger rested more than 90 ms. */
export function releaseVelocity(velocity: number, restedMs: number): number {
  return restedMs > 90 ? 0 : velocity;
}

/** A drag at its release; travel and velocity are positive downwards. */
export interface DragRelease {
  snaps: readonly number[];
  currentIndex: number;
  travelPx: number;
  velocity: number;
  availableHeightPx: number;
}

/** True when the release closes the sheet. */
export function shouldCloseOnRelease({ snaps, currentIndex, travelPx, velocity, availableHeightPx }: DragRelease): boolean {
  const currentPx = (snaps[currentIndex] ?? 0) * availableHeightPx;
  const lowestPx = (snaps[0] ?? 0) * availableHeightPx;
  const toLowestPx = currentPx - lowestPx;
  if (travelPx - toLowestPx > 110) return true;
  return travelPx > 0.58 * toLowestPx && travelPx > 88 && velocity > 1.25;
}

/** The snap point a release lands on: the projected height's nearest point, moved one on for a flick. */
export function chooseSnapIndex({ snaps, currentIndex, travelPx, velocity, availableHeightPx }: DragRelease): number {
  const projected = travelPx + 160 * velocity;
  const ratio = clampRatio((snaps[currentIndex] ?? 0) - projected / availableHeightPx);
  let index = nearestSnapIndex(snaps, ratio);
  const last = snaps.length - 1;
  if (travelPx < -24 || velocity < -0.32) index = Math.max(index, Math.min(currentIndex + 1, last));
  else if (travelPx > 24 || velocity > 0.32) index = Math.min(index, Math.max(currentIndex - 1, 0));
  return index;
}

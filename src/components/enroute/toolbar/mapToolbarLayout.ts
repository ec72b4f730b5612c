/** How much the toolbar shows: labels, fewer labels, or icons only. */
export type MapToolbarLayout = 'full' | 'compact' | 'icon';

export const FULL_LAYOUT_MIN_WIDTH_PX = 980;
export const ICON_LAYOUT_MAX_WIDTH_PX = 760;
export const FULL_MAX_WIDTH_PX = 1200;
export const COMPACT_MAX_WIDTH_PX = 880;
/** Gutters beside the bar: next to the panel column, and on phones. */
export const PANEL_GUTTER_PX = 20;
export const PHONE_GUTTER_PX = 12;

/** Where the bar goes and how it lays out. */
export interface MapToolbarFrame {
  layout: MapToolbarLayout;
  /** Left edge of the room the bar is centred in. */
  left: number;
  /** Width of that room. */
  roomWidth: number;
  maxWidth: number;
}

/** The layout for the width the bar has. */
export function toolbarLayoutFor(availableWidth: number): MapToolbarLayout {
  if (availableWidth >= FULL_LAYOUT_MIN_WIDTH_PX) return 'full';
  if (availableWidth <= ICON_LAYOUT_MAX_WIDTH_PX) return 'icon';
  return 'compact';
}

/** The bar's frame in a viewport `viewportWidth` wide with the panels taking `leftInsetPx` on the left. */
export function toolbarFrame(viewportWidth: number, leftInsetPx: number, isTabletUp: boolean): MapToolbarFrame {
  const gutter = isTabletUp ? PANEL_GUTTER_PX : PHONE_GUTTER_PX;
  const left = leftInsetPx + gutter;
  const roomWidth = Math.max(0, viewportWidth - left - gutter);
  const layout = toolbarLayoutFor(roomWidth);
  const maxWidth = Math.min(roomWidth, layout === 'full' ? FULL_MAX_WIDTH_PX : COMPACT_MAX_WIDTH_PX);
  return { layout, left, roomWidth, maxWidth };
}

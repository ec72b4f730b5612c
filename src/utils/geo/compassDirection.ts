import { t as currentT, i18n } from '../../i18n';

/** One of the eight compass points. */
export type CompassPoint = 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w' | 'nw';
/** One of the four compass axes. */
export type CompassAxis = 'ns' | 'nesw' | 'ew' | 'senw';

const POINTS: readonly CompassPoint[] = ['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw'];
const AXES: readonly CompassAxis[] = ['ns', 'nesw', 'ew', 'senw'];

/** A bearing in [0, 360). */
export function normaliseBearing(bearing: number): number {
  const value = bearing % 360;
  return value < 0 ? value + 360 : value;
}

/** The compass point sector of a bearing (N covers 337.5° to 22.5°). */
export function compassPointOf(bearing: number): CompassPoint {
  const sector = Math.floor(normaliseBearing(bearing + 22.5) / 45) % 8;
  return POINTS[sector] ?? 'n';
}

/** The compass axis of a bearing (N–S covers both 337.5° to 22.5° and 157.5° to 202.5°). */
export function compassAxisOf(bearing: number): CompassAxis {
  const sector = Math.floor(normaliseBearing(bearing + 22.5) / 45) % 4;
  return AXES[sector] ?? 'ns';
}

const lookup = (language?: string) => (language ? i18n.getFixedT(language) : currentT);

/** The compass point of a bearing as text ("NE"), in `language` or the current one. */
export function compassPoint(bearing: number, language?: string): string {
  return lookup(language)(`common.compass.${compassPointOf(bearing)}`);
}

/** The compass axis of a bearing as text ("NE–SW"), in `language` or the current one. */
export function compassAxis(bearing: number, language?: string): string {
  return lookup(language)(`common.compassPair.${compassAxisOf(bearing)}`);
}

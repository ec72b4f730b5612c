/**
 * Reads the back-end's decoded weather reports: the wind from an observation's loosely typed
 * fields, and the station's own record out of an answer that may hold several. The reports
 * arrive decoded; nothing here parses report text.
 */
const LEADING_NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;

function leadingNumber(text: string): number | null {
  const match = LEADING_NUMBER.exec(text.trim());
  if (!match) return null;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : null;
}

/** Degrees true the wind blows from; null for a missing, variable (VRB) or unreadable direction. */
export function windDirection(record: { wdir?: unknown } | null | undefined): number | null {
  const value = record?.wdir;
  if (value === undefined || value === null) return null;
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string') return null;
  if (value.trim().toUpperCase() === 'VRB') return null;
  return leadingNumber(value);
}

/** Wind speed in knots (gusts not read); null when missing or unreadable. */
export function windSpeed(record: { wspd?: unknown } | null | undefined): number | null {
  const value = record?.wspd;
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string') return leadingNumber(value);
  return null;
}

/**
 * The record of station `icao` in a weather answer, which may be one record or a list:
 * the first whose `icaoId` matches, else the first record; null for an empty answer.
 */
export function pickReport<T extends { icaoId?: unknown }>(data: unknown, icao: string): T | null {
  const list = (Array.isArray(data) ? data : data === undefined || data === null ? [] : [data]).filter(
    (item): item is T => typeof item === 'object' && item !== null,
  );
  if (list.length === 0) return null;
  const code = icao.trim().toUpperCase();
  if (code === '') return list[0] ?? null;
  return list.find((record) => typeof record.icaoId === 'string' && record.icaoId.trim().toUpperCase() === code) ?? list[0] ?? null;
}

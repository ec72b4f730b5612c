/** An AIRAC cycle as the back-end lists it. */
export interface AiracCycle {
  pk_id: number | string;
  airac_name: string;
  cycle_number: number;
  effective_date: string;
  expiry_date: string;
  is_current_db_effective: boolean;
}

/** Which cycle a row's "current" marker points at. */
export type AiracMarkerMode = 'database' | 'calendar';

/**
 * What the current marker says. Only a cycle the database is flagged as built from reads as the
 * data's (`current`, or `expired` once its expiry day has come); a cycle found from today's date
 * reads as today's cycle, so the calendar never passes for the data being current.
 */
export type AiracCurrentMarkerKind = 'current' | 'expired' | 'calendar';

const DAY_MS = 86_400_000;
/** Pixels per day of the ruler. */
export const PX_PER_DAY = 4;
export const MIN_RULER_WIDTH_PX = 560;
export const RULER_HEIGHT_PX = 60;
export const BAR_Y_PX = 31;
export const BAR_HEIGHT_PX = 10;
/** A cycle bar this wide or wider carries its name. */
export const BAR_LABEL_MIN_WIDTH_PX = 34;
/** Markers closer than this push the today marker down by `TODAY_MARKER_DROP_PX`. */
export const MARKER_MIN_GAP_PX = 64;
export const TODAY_MARKER_DROP_PX = 12;
export const MONTH_LABEL_Y_PX = 54;

/** Bar colours by distance from the calendar cycle. */
export const CYCLE_COLOURS = { current: '#10b981', neighbour: '#fbbf24', other: '#f43f5e' } as const;

/** A cycle bar of the strip. */
export interface AiracCycleBar {
  cycle: AiracCycle;
  x: number;
  width: number;
  colour: string;
  showName: boolean;
}

/** A tick above the strip; month ticks carry the month's first day for their label. */
export interface AiracTick {
  x: number;
  day: number;
  kind: 'cycle' | 'month' | 'week';
  length: number;
  monthStart: number | null;
}

/** The ruler's geometry, or the reason it cannot be drawn. */
export type AiracTimeline =
  | { kind: 'empty' }
  | {
      kind: 'ruler';
      start: number;
      end: number;
      width: number;
      height: number;
      bars: AiracCycleBar[];
      ticks: AiracTick[];
      today: number;
      todayX: number;
      /** The row's current cycle (by its marker mode), or null. */
      current: AiracCycle | null;
      /** How the current marker reads: the data's cycle in force, the data's cycle expired, or today's calendar cycle. */
      currentKind: AiracCurrentMarkerKind;
      currentX: number | null;
      calendar: AiracCycle | null;
    };

const DATE_ONLY = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

/** The start of the UTC day of a date text, or null when it is no date. */
export function utcDayValue(text: string): number | null {
  const trimmed = text.trim();
  const dateOnly = DATE_ONLY.exec(trimmed);
  let ms: number;
  if (dateOnly) {
    const [, year, month, day] = dateOnly.map(Number) as [number, number, number, number];
    ms = Date.UTC(year, month - 1, day);
    const check = new Date(ms);
    if (check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) return null;
  } else {
    ms = Date.parse(trimmed);
  }
  return Number.isFinite(ms) ? Math.floor(ms / DAY_MS) * DAY_MS : null;
}

/** The start of the current UTC day. */
export function utcToday(now: number = Date.now()): number {
  return Math.floor(now / DAY_MS) * DAY_MS;
}

interface DatedCycle {
  cycle: AiracCycle;
  effective: number;
  expiry: number;
}

function dated(cycles: readonly AiracCycle[]): DatedCycle[] | null {
  const result: DatedCycle[] = [];
  for (const cycle of cycles) {
    const effective = utcDayValue(cycle.effective_date);
    const expiry = utcDayValue(cycle.expiry_date);
    if (effective === null || expiry === null) return null;
    result.push({ cycle, effective, expiry });
  }
  return result.sort((a, b) => a.effective - b.effective || a.cycle.cycle_number - b.cycle.cycle_number);
}

function latestStarted(cycles: readonly DatedCycle[], today: number): DatedCycle | null {
  let found: DatedCycle | null = null;
  for (const entry of cycles) if (entry.effective <= today) found = entry;
  return found;
}

function calendarCycleOf(cycles: readonly DatedCycle[], today: number): DatedCycle | null {
  return cycles.find((entry) => entry.effective <= today && today < entry.expiry) ?? latestStarted(cycles, today);
}

function databaseCycleOf(cycles: readonly DatedCycle[], today: number): DatedCycle | null {
  return cycles.find((entry) => entry.cycle.is_current_db_effective) ?? latestStarted(cycles, today);
}

/** The cycle in force on `today` by calendar, falling back to the latest started one. */
export function calendarCycle(cycles: readonly AiracCycle[], today: number): AiracCycle | null {
  const list = dated(cycles);
  return list ? (calendarCycleOf(list, today)?.cycle ?? null) : null;
}

const TICK_RANK = { cycle: 3, month: 2, week: 1 } as const;
const TICK_LENGTH = { cycle: 12, month: 9, week: 5 } as const;

/** Lays out the ruler of `cycles` for `today` (a UTC day start) and a row's marker mode. */
export function computeAiracTimeline(cycles: readonly AiracCycle[], today: number, mode: AiracMarkerMode): AiracTimeline {
  const list = cycles.length > 0 ? dated(cycles) : null;
  if (!list || list.length === 0) return { kind: 'empty' };
  const start = list[0]!.effective;
  const end = list[list.length - 1]!.expiry;
  if (!(end > start)) return { kind: 'empty' };

  const days = (end - start) / DAY_MS;
  const width = Math.max(MIN_RULER_WIDTH_PX, Math.round(days * PX_PER_DAY));
  const xOf = (value: number) => {
    const raw = ((value - start) / (end - start)) * width;
    return Math.round(Math.min(width, Math.max(0, raw)) * 2) / 2;
  };

  const calendar = calendarCycleOf(list, today);
  const calendarIndex = calendar ? list.indexOf(calendar) : -1;
  const bars = list.map((entry, index): AiracCycleBar => {
    const x = xOf(entry.effective);
    const next = list[index + 1];
    // A bar reaches the next cycle's start, but never past its own expiry: a database cycle years
    // older than the calendar cycles after it would otherwise cover the whole gap.
    const right = xOf(next ? Math.min(next.effective, entry.expiry) : entry.expiry);
    const barWidth = Math.max(2, right - x);
    const distance = calendarIndex < 0 ? Infinity : Math.abs(index - calendarIndex);
    const colour = distance === 0 ? CYCLE_COLOURS.current : distance === 1 ? CYCLE_COLOURS.neighbour : CYCLE_COLOURS.other;
    return { cycle: entry.cycle, x, width: barWidth, colour, showName: barWidth >= BAR_LABEL_MIN_WIDTH_PX };
  });

  const ticksByDay = new Map<number, AiracTick>();
  const addTick = (day: number, kind: AiracTick['kind'], monthStart: number | null) => {
    const existing = ticksByDay.get(day);
    const label = monthStart ?? existing?.monthStart ?? null;
    if (existing && TICK_RANK[existing.kind] >= TICK_RANK[kind]) {
      existing.monthStart = label;
      return;
    }
    ticksByDay.set(day, { x: xOf(day), day, kind, length: TICK_LENGTH[kind], monthStart: label });
  };
  for (let day = start; day <= end; day += 7 * DAY_MS) addTick(day, 'week', null);
  const first = new Date(start);
  for (let month = Date.UTC(first.getUTCFullYear(), first.getUTCMonth(), 1); month <= end; ) {
    if (month >= start) addTick(month, 'month', month);
    const date = new Date(month);
    month = Date.UTC(date.getUTCFullYear(), date.getUTCMonth() + 1, 1);
  }
  for (const entry of list) addTick(entry.effective, 'cycle', null);
  const ticks = [...ticksByDay.values()].sort((a, b) => a.day - b.day);

  const current = mode === 'calendar' ? calendar : databaseCycleOf(list, today);
  const currentBar = current ? bars[list.indexOf(current)] : undefined;
  let currentKind: AiracCurrentMarkerKind = 'calendar';
  if (current && mode === 'database' && current.cycle.is_current_db_effective) currentKind = today >= current.expiry ? 'expired' : 'current';
  return {
    kind: 'ruler',
    start,
    end,
    width,
    height: RULER_HEIGHT_PX,
    bars,
    ticks,
    today,
    todayX: xOf(today),
    current: current?.cycle ?? null,
    currentKind,
    currentX: currentBar ? Math.round((currentBar.x + currentBar.width / 2) * 2) / 2 : null,
    calendar: calendar?.cycle ?? null,
  };
}

/** Average advance of a Latin character of the 10 px marker text, and of a full-width one. */
const NARROW_CHAR_PX = 6.4;
const WIDE_CHAR_PX = 10.4;
const WIDE_CHAR = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\u3000-\u303f\uff01-\uff60]/u;

/** Width of a marker's label box for its text; Chinese and Japanese characters take a full em, or "今日のサイクル" would spill out. */
export function markerBoxWidth(text: string): number {
  let width = 12;
  for (const char of text) width += WIDE_CHAR.test(char) ? WIDE_CHAR_PX : NARROW_CHAR_PX;
  return width;
}

/** How far the today marker is moved down so that it does not cover the current marker. */
export function todayMarkerDrop(todayX: number, currentX: number | null): number {
  return currentX !== null && Math.abs(todayX - currentX) < MARKER_MIN_GAP_PX ? TODAY_MARKER_DROP_PX : 0;
}

import { describe, expect, it } from 'vitest';
import { computeAiracTimeline, markerBoxWidth, todayMarkerDrop, utcDayValue, type AiracCycle } from './airacTimeline';

const DAY = 86_400_000;
const day = (text: string) => utcDayValue(text)!;

/** `count` consecutive 28-day cycles from `firstEffective`; `databaseIndex` is flagged current in the database. */
function createCycles(count: number, firstEffective = '2026-01-22', databaseIndex = -1): AiracCycle[] {
  const start = day(firstEffective);
  return Array.from({ length: count }, (_, index) => ({
    pk_id: index + 1,
    airac_name: `26${String(index + 1).padStart(2, '0')}`,
    cycle_number: index + 1,
    effective_date: new Date(start + index * 28 * DAY).toISOString().slice(0, 10),
    expiry_date: new Date(start + (index + 1) * 28 * DAY).toISOString().slice(0, 10),
    is_current_db_effective: index === databaseIndex,
  }));
}

function ruler(cycles: AiracCycle[], today: string, mode: 'calendar' | 'database' = 'calendar') {
  const timeline = computeAiracTimeline(cycles, day(today), mode);
  if (timeline.kind !== 'ruler') throw new Error('expected a ruler');
  return timeline;
}

describe('AIRAC timeline', () => {
  it.each([
    [13, 1456],
    [3, 560],
  ])('%i cycles make a ruler %i px wide', (count, width) => {
    expect(ruler(createCycles(count), '2026-02-01').width).toBe(width);
  });

  it.each<[string, AiracCycle[]]>([
    ['no cycles', []],
    ['an invalid date', [{ ...createCycles(1)[0]!, expiry_date: 'soon' }]],
    ['an end not after the start', [{ ...createCycles(1)[0]!, expiry_date: '2026-01-22' }]],
  ])('%s gives the empty ruler', (_name, cycles) => {
    expect(computeAiracTimeline(cycles, day('2026-02-01'), 'calendar').kind).toBe('empty');
  });

  it('today inside a cycle picks that cycle; between expiry and the next start it falls back to the latest started', () => {
    const cycles = createCycles(3);
    expect(ruler(cycles, '2026-02-20').current?.airac_name).toBe('2602');
    const gapped = [cycles[0]!, { ...cycles[1]!, expiry_date: '2026-03-15' }, cycles[2]!];
    const timeline = ruler(gapped, '2026-03-17');
    expect(timeline.current?.airac_name).toBe('2602');
    expect(timeline.bars.map((bar) => bar.colour)).toEqual(['#fbbf24', '#10b981', '#fbbf24']);
  });

  it('the database row points at the flagged cycle while the colours follow the calendar', () => {
    const timeline = ruler(createCycles(5, '2026-01-22', 1), '2026-04-01', 'database');
    expect(timeline.current?.airac_name).toBe('2602');
    expect(timeline.calendar?.airac_name).toBe('2603');
    expect(timeline.bars.map((bar) => bar.colour)).toEqual(['#f43f5e', '#fbbf24', '#10b981', '#fbbf24', '#f43f5e']);
  });

  it.each([
    { name: 'the data’s cycle in force', databaseIndex: 2, mode: 'database', today: '2026-04-01', kind: 'current', cycle: '2603' },
    { name: 'the data’s cycle past its expiry', databaseIndex: 1, mode: 'database', today: '2026-04-01', kind: 'expired', cycle: '2602' },
    { name: 'the data’s cycle on its expiry day', databaseIndex: 1, mode: 'database', today: '2026-03-19', kind: 'expired', cycle: '2602' },
    { name: 'no flagged cycle: the latest started is today’s, not the data’s', databaseIndex: -1, mode: 'database', today: '2026-04-01', kind: 'calendar', cycle: '2603' },
    { name: 'the calendar row, whatever the data', databaseIndex: 1, mode: 'calendar', today: '2026-04-01', kind: 'calendar', cycle: '2603' },
  ] as const)('the current marker reads $kind for $name', ({ databaseIndex, mode, today, kind, cycle }) => {
    const timeline = ruler(createCycles(5, '2026-01-22', databaseIndex), today, mode);
    expect([timeline.currentKind, timeline.current?.airac_name]).toEqual([kind, cycle]);
  });

  it('bars run from one effective day to the next, x rounded to half pixels; names only on wide bars', () => {
    const timeline = ruler(createCycles(13), '2026-02-01');
    expect(timeline.bars[0]).toMatchObject({ x: 0, width: 112, showName: true });
    expect(timeline.bars[12]).toMatchObject({ x: 1344, width: 112 });
    expect(timeline.todayX).toBe(40);
  });

  it('a cycle far older than the next one ends at its own expiry', () => {
    const [old] = createCycles(1, '2013-09-19', 0);
    const timeline = ruler([old!, ...createCycles(2, '2026-11-26')], '2026-12-01', 'database');
    expect(timeline.bars[0]!.width).toBe(112);
    expect(timeline.current?.airac_name).toBe(old!.airac_name);
  });

    it('ticks on the same day merge, the cycle tick wins and keeps the month label', () => {
    const cycles = createCycles(3, '2026-03-01');
    const ticks = ruler(cycles, '2026-03-05').ticks;
    expect(ticks[0]).toMatchObject({ kind: 'cycle', length: 12, monthStart: day('2026-03-01') });
    expect(ticks.filter((tick) => tick.day === day('2026-03-08'))).toMatchObject([{ kind: 'week', length: 5 }]);
    expect(ticks.find((tick) => tick.day === day('2026-04-01'))).toMatchObject({ kind: 'month', length: 9 });
    expect(new Set(ticks.map((tick) => tick.day)).size).toBe(ticks.length);
  });

  it('the today marker drops 12 px when the two markers are under 64 px apart', () => {
    const near = ruler(createCycles(3), '2026-03-04');
    expect(Math.abs(near.todayX - near.currentX!)).toBeLessThan(64);
    expect(todayMarkerDrop(near.todayX, near.currentX)).toBe(12);
    const far = ruler(createCycles(13), '2026-02-01', 'database');
    expect(todayMarkerDrop(far.todayX, 700)).toBe(0);
  });

  it.each([
    ['Current', 56.8],
    ['今日 12/21', 71.2],
    ['今日のサイクル', 84.8],
  ])('a marker label %s gets a box %s px wide', (label, width) => {
    expect(markerBoxWidth(label)).toBeCloseTo(width, 6);
  });
});

import { describe, expect, it } from 'vitest';
import { airacExpiry } from './airacCurrency';

const at = (date: string) => Date.parse(`${date}T12:00:00Z`);

describe('airacExpiry', () => {
  it.each([
    { name: 'in force', cycle: { expiry_date: '2026-12-24' }, now: '2026-12-21', expected: { expired: false, daysExpired: 0, cyclesBehind: 0 } },
    { name: 'on its expiry day', cycle: { expiry_date: '2026-12-21' }, now: '2026-12-21', expected: { expired: true, daysExpired: 0, cyclesBehind: 1 } },
    { name: 'one full cycle later', cycle: { expiry_date: '2026-11-23' }, now: '2026-12-21', expected: { expired: true, daysExpired: 28, cyclesBehind: 2 } },
    { name: '1310 by its dates', cycle: { expiry_date: '2013-10-17' }, now: '2026-12-21', expected: { expired: true, daysExpired: 4813, cyclesBehind: 172 } },
    { name: 'a day before the next cycle starts', cycle: { expiry_date: '2026-11-23' }, now: '2026-12-20', expected: { expired: true, daysExpired: 27, cyclesBehind: 1 } },
    { name: 'an unreadable date', cycle: { expiry_date: 'soon' }, now: '2026-12-21', expected: { expired: false, daysExpired: 0, cyclesBehind: 0 } },
  ])('$name', ({ cycle, now, expected }) => {
    expect(airacExpiry(cycle, at(now))).toEqual(expected);
    expect(airacExpiry(cycle, new Date(at(now)))).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { airacExpiry } from './airacCurrency';

describe('AIRAC currency', () => {
  it.each<[string, string, string, { expired: boolean; daysExpired: number; cyclesBehind: number }]>([
    ['still valid', '2026-01-22', '2026-01-10T12:00:00Z', { expired: false, daysExpired: 0, cyclesBehind: 0 }],
    ['on its expiry day, late in the UTC day', '2026-01-22', '2026-01-22T23:59:00Z', { expired: false, daysExpired: 0, cyclesBehind: 0 }],
    ['the day after', '2026-01-22', '2026-01-23T00:00:00Z', { expired: true, daysExpired: 1, cyclesBehind: 1 }],
    ['one full cycle later', '2026-01-22', '2026-02-19T08:00:00Z', { expired: true, daysExpired: 28, cyclesBehind: 1 }],
    ['into the second cycle after', '2026-01-22', '2026-02-20T08:00:00Z', { expired: true, daysExpired: 29, cyclesBehind: 2 }],
    ['a date with a time part', '2025-11-27T00:00:00Z', '2025-12-27T00:00:00Z', { expired: true, daysExpired: 30, cyclesBehind: 2 }],
    ['an unreadable date', 'soon', '2030-01-01T00:00:00Z', { expired: false, daysExpired: 0, cyclesBehind: 0 }],
  ])('%s', (_case, expiry, now, expected) => {
    expect(airacExpiry({ expiry_date: expiry }, new Date(now))).toEqual(expected);
  });
});

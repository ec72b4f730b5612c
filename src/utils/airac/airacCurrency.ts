import type { AiracCycle } from './airacTimeline';

/** How far the navigation data's AIRAC cycle is behind today. */
export interface AiracExpiry {
  /** The cycle's expiry day has come: its data is no longer in force. */
  expired: boolean;
  /** Whole UTC days since the expiry day (0 while in force, and on the expiry day itself). */
  daysExpired: number;
  /** How many cycles have come into force since this one ended (0 while in force). */
  cyclesBehind: number;
}

/** An AIRAC cycle lasts 28 days. */
export const AIRAC_CYCLE_DAYS = 28;
const DAY_MS = 86_400_000;
const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The UTC day number of a date text, or null. */
function utcDay(text: string): number | null {
  const match = DATE_ONLY.exec(text.trim());
  const ms = match ? Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])) : Date.parse(text);
  return Number.isFinite(ms) ? Math.floor(ms / DAY_MS) : null;
}

/**
 * How far `cycle` is behind the UTC day of `now`. The back-end's expiry date is the next cycle's
 * first day (an exclusive end), so on that day the cycle is already out of force and one cycle
 * behind. An unreadable expiry date counts as in force: nothing is claimed.
 */
export function airacExpiry(cycle: Pick<AiracCycle, 'expiry_date'>, now: Date | number = Date.now()): AiracExpiry {
  const expiry = typeof cycle.expiry_date === 'string' ? utcDay(cycle.expiry_date) : null;
  const today = Math.floor((typeof now === 'number' ? now : now.getTime()) / DAY_MS);
  if (expiry === null || today < expiry) return { expired: false, daysExpired: 0, cyclesBehind: 0 };
  const daysExpired = today - expiry;
  return { expired: true, daysExpired, cyclesBehind: Math.floor(daysExpired / AIRAC_CYCLE_DAYS) + 1 };
}

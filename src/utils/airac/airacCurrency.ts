import type { AiracCycle } from './airacTimeline';

/** The length of one AIRAC cycle in days. */
export const AIRAC_CYCLE_DAYS = 28;
const DAY_MS = 86_400_000;

/** How far a cycle is out of date. */
export interface AiracExpiry {
  expired: boolean;
  /** Whole days since the expiry date (0 while current). */
  daysExpired: number;
  /** Cycles of 28 days begun since it expired (0 while current). */
  cyclesBehind: number;
}

/** The UTC day number of a "YYYY-MM-DD…" text, or null. */
function utcDay(text: string): number | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text.trim());
  if (!match) return null;
  const ms = Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return Number.isNaN(ms) ? null : Math.floor(ms / DAY_MS);
}

/**
 * Whether `cycle` has expired at `now`: its expiry date lies before today (UTC days), and by how
 * many days and cycles. An unreadable expiry date counts as current (nothing is claimed).
 */
export function airacExpiry(cycle: Pick<AiracCycle, 'expiry_date'>, now: Date): AiracExpiry {
  const expiry = utcDay(cycle.expiry_date);
  const today = Math.floor(now.getTime() / DAY_MS);
  if (expiry === null || !(expiry < today)) return { expired: false, daysExpired: 0, cyclesBehind: 0 };
  const daysExpired = today - expiry;
  return { expired: true, daysExpired, cyclesBehind: Math.ceil(daysExpired / AIRAC_CYCLE_DAYS) };
}

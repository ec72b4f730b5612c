/** How far the navigation data's AIRAC cycle is behind today. */
export interface AiracExpiry {
  /** The cycle's expiry day has come: its data is no longer in force. */
  expired: boolean;
  /** Whole UTC days since the expiry day (0 when not expired, and on the expiry day itself). */
  daysExpired: number;
  /** How many cycles have come into force since this one ended (0 when not expired). */
  cyclesBehind: number;
}

const DAY_MS = 86_400_000;
/** An AIRAC cycle lasts 28 days. */
export const AIRAC_CYCLE_DAYS = 28;
/** A known cycle start: AIRAC 2001 came into force on 2 January 2020. */
const REFERENCE_EFFECTIVE_MS = Date.UTC(2020, 0, 2);
const CYCLE_NAME = /^(\d{2})(\d{2})$/;
const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

const dayOf = (ms: number) => Math.floor(ms / DAY_MS) * DAY_MS;

/** The exclusive end day of the cycle named like "1310" (two-digit year, number in the year), or null. */
function expiryOfName(name: string): number | null {
  const match = CYCLE_NAME.exec(name.trim());
  if (!match) return null;
  const year = 2000 + Number(match[1]);
  const number = Number(match[2]);
  const cycleMs = AIRAC_CYCLE_DAYS * DAY_MS;
  const first = REFERENCE_EFFECTIVE_MS + Math.ceil((Date.UTC(year, 0, 1) - REFERENCE_EFFECTIVE_MS) / cycleMs) * cycleMs;
  const effective = first + (number - 1) * cycleMs;
  if (number < 1 || new Date(effective).getUTCFullYear() !== year) return null;
  return effective + cycleMs;
}

function expiryOfDate(text: string): number | null {
  const match = DATE_ONLY.exec(text.trim());
  const ms = match ? Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])) : Date.parse(text);
  return Number.isFinite(ms) ? dayOf(ms) : null;
}

/**
 * How far `cycle` (a cycle record with its expiry date, or a cycle name such as "1310") is behind
 * the UTC day of `now`. A cycle that cannot be read counts as not expired: nothing is claimed.
 */
export function airacExpiry(cycle: { expiry_date?: unknown; airac_name?: unknown } | string, now: number = Date.now()): AiracExpiry {
  let expiry: number | null = null;
  if (typeof cycle === 'string') expiry = expiryOfName(cycle);
  else if (typeof cycle.expiry_date === 'string') expiry = expiryOfDate(cycle.expiry_date);
  else if (typeof cycle.airac_name === 'string') expiry = expiryOfName(cycle.airac_name);
  const today = dayOf(now);
  if (expiry === null || today < expiry) return { expired: false, daysExpired: 0, cyclesBehind: 0 };
  const days = Math.round((today - expiry) / DAY_MS);
  return { expired: true, daysExpired: days, cyclesBehind: Math.floor(days / AIRAC_CYCLE_DAYS) + 1 };
}

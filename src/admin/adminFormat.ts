import { decodeJwtPayload } from '../utils/auth/jwt';

/** Shown where a figure does not exist (no charts, no picture, no note). */
export const NO_VALUE = '—';

/** Tokens longer than this are shortened in the table. */
const TOKEN_SHORTEN_ABOVE = 20;
const TOKEN_HEAD = 12;
const TOKEN_TAIL = 6;
/** A task id is shown by its first characters. */
const TASK_ID_HEAD = 8;
/** A date-time text at least this long ("YYYY-MM-DDTHH:MM:SS") is shown as date and minutes. */
const FULL_DATE_TIME_LENGTH = 19;
/** A cache rate from this percentage up counts as good. */
export const GOOD_CACHE_RATE_PERCENT = 80;

const BYTES_PER_KB = 1024;
const BYTES_PER_MB = 1024 * 1024;

/** Bytes as megabytes with two decimals. */
export function formatMegabytes(bytes: number): string {
  return (bytes / BYTES_PER_MB).toFixed(2);
}

/** Bytes as kilobytes with one decimal. */
export function formatKilobytes(bytes: number): string {
  return (bytes / BYTES_PER_KB).toFixed(1);
}

/** The rounded share of cached charts in percent; null when there are no charts. */
export function cacheRatePercent(cached: number, total: number): number | null {
  return total > 0 ? Math.round((cached / total) * 100) : null;
}

/** A task's progress in percent, rounded; 0 while the total is unknown or 0. */
export function taskPercent(progress: number | undefined, total: number | undefined): number {
  return total && total > 0 ? Math.round(((progress ?? 0) / total) * 100) : 0;
}

/** A long token as its head, "…" and its tail; short ones whole. */
export function shortenToken(token: string): string {
  return token.length > TOKEN_SHORTEN_ABOVE ? `${token.slice(0, TOKEN_HEAD)}…${token.slice(-TOKEN_TAIL)}` : token;
}

/** A task id as its head and "…". */
export function shortTaskId(taskId: string): string {
  return `${taskId.slice(0, TASK_ID_HEAD)}…`;
}

/** A back-end date-time text as date and hours:minutes; shorter texts as they are. */
export function formatDateTime(text: string | null | undefined): string {
  if (!text) return NO_VALUE;
  return text.length >= FULL_DATE_TIME_LENGTH ? `${text.slice(0, 10)} ${text.slice(11, 16)}` : text;
}

/** True when `text` is a time that has passed; a text that does not read as a time is not. */
export function isPast(text: string | null | undefined, now: number): boolean {
  const at = text ? Date.parse(text) : Number.NaN;
  return Number.isFinite(at) && at <= now;
}

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

/** A time as "YYYY-MM-DDTHH:MM:SSZ" in UTC. */
export function formatUtcSeconds(ms: number): string {
  const d = new Date(ms);
  return (
    `${pad(d.getUTCFullYear(), 4)}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}` +
    `T${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}Z`
  );
}

/** The expiry a JWT names in its `exp` claim, in the token dialog's format; null for anything else. */
export function jwtExpiryText(token: string): string | null {
  const exp = decodeJwtPayload(token.trim())?.exp;
  if (typeof exp !== 'number' || !Number.isFinite(exp)) return null;
  const ms = exp * 1000;
  return Number.isNaN(new Date(ms).getTime()) ? null : formatUtcSeconds(ms);
}

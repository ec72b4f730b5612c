import { safeStorage } from '../../utils/dom/safeStorage';

/** Storage key of the SimBrief pilot id. */
export const SIMBRIEF_USER_ID_KEY = 'navora.dispatch.simbriefUserId';
/** Set by the dispatch flow when it needed the id; the settings view consumes it. */
export const SIMBRIEF_PROMPT_KEY = 'navora.dispatch.promptSimbriefId';

/** Storage as the SimBrief settings use it. */
export type SimbriefStorage = Pick<typeof safeStorage, 'read' | 'write' | 'remove'>;

/** What an edit of the id field did. */
export type SimbriefIdEdit = 'stored' | 'cleared' | 'invalid';

/** The stored pilot id, or "". */
export function readSimbriefUserId(storage: SimbriefStorage = safeStorage): string {
  return storage.read(SIMBRIEF_USER_ID_KEY) ?? '';
}

/** True for a text the id field refuses: not empty and not digits only. */
export function isInvalidSimbriefUserId(text: string): boolean {
  const trimmed = text.trim();
  return trimmed !== '' && !/^\d+$/.test(trimmed);
}

/** Applies the field's text: digits are stored, an empty text clears the id, anything else is refused. */
export function applySimbriefUserIdInput(text: string, storage: SimbriefStorage = safeStorage): SimbriefIdEdit {
  const trimmed = text.trim();
  if (trimmed === '') {
    storage.remove(SIMBRIEF_USER_ID_KEY);
    return 'cleared';
  }
  if (isInvalidSimbriefUserId(trimmed)) return 'invalid';
  storage.write(SIMBRIEF_USER_ID_KEY, trimmed);
  return 'stored';
}

/** True once if the dispatch flow asked for the id; the request is removed. */
export function consumeSimbriefPrompt(storage: SimbriefStorage = safeStorage): boolean {
  const asked = storage.read(SIMBRIEF_PROMPT_KEY) !== null;
  if (asked) storage.remove(SIMBRIEF_PROMPT_KEY);
  return asked;
}

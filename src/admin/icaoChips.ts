/** A code the chart provider knows airports by: four letters. */
const ICAO_PATTERN = /^[A-Z]{4}$/;

/** Separators that end a batch entry while typing or in pasted text. */
export const ENTRY_SEPARATORS = /[\s,，]+/;

/** An entry as a code: trimmed and upper-cased. */
export function normaliseIcao(entry: string): string {
  return entry.trim().toUpperCase();
}

/** True for four letters A–Z. */
export function isIcaoCode(code: string): boolean {
  return ICAO_PATTERN.test(code);
}

/** Why an entry was not added, with the code as the user will read it. */
export type ChipRefusal = { reason: 'invalid' | 'duplicate'; code: string };

/** The chips after adding `entry`, or why it was refused; an empty entry changes nothing. */
export function addIcaoChip(chips: readonly string[], entry: string): { chips: readonly string[]; refusal: ChipRefusal | null } {
  const code = normaliseIcao(entry);
  if (code === '') return { chips, refusal: null };
  if (!isIcaoCode(code)) return { chips, refusal: { reason: 'invalid', code } };
  if (chips.includes(code)) return { chips, refusal: { reason: 'duplicate', code } };
  return { chips: [...chips, code], refusal: null };
}

/** The fewest characters a query needs before it is searched. */
export const MIN_SEARCH_LENGTH = 3;
/**
 * A query with Chinese, Japanese or Korean characters is searched from two: one such character
 * carries about a syllable, and two already name a city (厦门, 上海, 東京).
 */
export const MIN_CJK_SEARCH_LENGTH = 2;

const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]/u;

/** The fewest characters the trimmed `text` needs before it is searched. */
export function minimumSearchLength(text: string): number {
  return CJK.test(text) ? MIN_CJK_SEARCH_LENGTH : MIN_SEARCH_LENGTH;
}

/** True when `text`, trimmed, is long enough to be searched (counted in characters, not code units). */
export function isSearchableQuery(text: string): boolean {
  const trimmed = text.trim();
  return [...trimmed].length >= minimumSearchLength(trimmed);
}
